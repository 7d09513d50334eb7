// Object grid: cells with doubly linked lists of grid-owned links; entries carry only the id of their record.
// Queries that call back gather their candidates first and call after the walk, so a callback may change the grid.
#include "level/xobjlist.h"

#include <algorithm>
#include <cmath>

#include "debug/lib/libmain.h"
#include "level/xobjlist_reach.h"

// Keeps boxes in a uniform grid and answers point, box, line and moving-box queries from it. An
// inserted entry gets a record, and the record owns one link per cell it is listed in; records and
// links are addressed by index, with 0 meaning none. Each new query raises a shared sequence
// number and stamps the records it meets, so an entry listed in several cells is handled once. The
// line and moving-box queries collect candidates first and recheck each with stillLinked before
// using it. init must run before insertions, because it drops every record.
CXobjlist GLobjlist;

namespace xobjlist {
namespace {

// Query counter shared by all grids: a record stamped with the current value was reported by this query.
uint32_t sequence = 0;
// Both values are global and are set before each check call. A callback that starts a line query
// of its own must read them first, since the inner query overwrites them.
float fLastHit = 1.0f;
float fLineBest = 1.0f;

// Only a backstop: a walk through the largest grid crosses at most 39 + 9 + 39 borders and so
// visits 88 cells.
constexpr int kMaxLineCells = 1000;
constexpr int kMaxCellsY = 10, kMaxCellsXZ = 40;

// Visits the cells c0..c1 (both inclusive) with x innermost and z outermost; stops when visit returns true.
template <class Visit>
void forEachCell(const int* c0, const int* c1, Visit visit) {
  for (int z = c0[2]; z <= c1[2]; ++z)
    for (int y = c0[1]; y <= c1[1]; ++y)
      for (int x = c0[0]; x <= c1[0]; ++x) {
        const int cell[3] = {x, y, z};
        if (visit(cell)) return;
      }
}

// Holds the record id and the entry together, so that stillLinked can compare the two after
// earlier callbacks may have changed the grid.
struct Candidate {
  uint32_t record;
  TXobjlistEntry* entry;
  float t;
};

// Candidate lists by nesting depth: a callback may run a query of its own.
std::vector<std::vector<Candidate>> candidatePool;
int candidateDepth = 0;

// Scope object that borrows the pool list of the current nesting depth. Clearing keeps the list's
// capacity for later queries, and the destructor gives the depth back, so lists must end in
// reverse order of creation. A copy would give the same depth back twice, hence no copying.
class CandidateList {
 public:
  CandidateList() {
    if (int(candidatePool.size()) <= candidateDepth) candidatePool.resize(size_t(candidateDepth) + 1);
    list_ = &candidatePool[size_t(candidateDepth++)];
    list_->clear();
  }
  ~CandidateList() { --candidateDepth; }
  CandidateList(const CandidateList&) = delete;
  CandidateList& operator=(const CandidateList&) = delete;
  std::vector<Candidate>& operator*() { return *list_; }
  std::vector<Candidate>* operator->() { return list_; }

 private:
  std::vector<Candidate>* list_;
};

// Fraction at which the segment enters the box (0 when it starts inside); 1.0 when it misses.
float segmentEntersBox(const CXvec3& start, const CXvec3& delta, const TXobjlistEntry& e, float reach) {
  // Narrows the fraction range tEnter..tExit face by face. With start 0, delta 10 and a box from 4
  // to 6 on one axis, the min face gives an entry at 0.4 and the max face an exit at 0.6. A box
  // first touched exactly at the segment's end yields 1.0 and so counts as a miss.
  float tEnter = 0.0f, tExit = 1.0f;
  for (int a = 0; a < 3; ++a) {
    // Min face (outward normal -axis), then max face (+axis): v > 0 is outside the face.
    const float v[2] = {e.min[a] - reach - start[a], start[a] - e.max[a] - reach};
    const float den[2] = {-delta[a], delta[a]};
    for (int f = 0; f < 2; ++f) {
      // A segment parallel to the face never crosses it, so it either lies outside for its whole
      // length or the face puts no limit on it.
      if (std::fabs(den[f]) < 0.00001f) {
        if (v[f] > 0.0f) return 1.0f;
        continue;
      }
      const float t = -v[f] / den[f];
      if (den[f] > 0.0f) {
        if (t < 0.0f) return 1.0f;
        tExit = std::min(tExit, t);
      } else {
        if (t > 1.0f) return 1.0f;
        tEnter = std::max(tEnter, t);
      }
      if (tExit < tEnter) return 1.0f;
    }
  }
  return tEnter;
}

float gLineReach = 0.0f;

// Returns the box entry fraction that CDline stored just before the call, so the box itself counts
// as the obstacle.
float dummyCheck(const CXvec3&, const CXvec3&, TXobjlistEntry*, void*) { return fLastHit; }

}  // namespace
}  // namespace xobjlist

// The previous reach is restored on destruction, so these scopes can be nested.
GLobjlistLineReach::GLobjlistLineReach(float reach) : saved_(xobjlist::gLineReach) {
  using namespace xobjlist;
  gLineReach = reach;
}
GLobjlistLineReach::~GLobjlistLineReach() {
  using namespace xobjlist;
  gLineReach = saved_;
}
float GLobjlistLineReach::current() {
  using namespace xobjlist;
  return gLineReach;
}

float CXobjlist::lastHit() {
  using namespace xobjlist;
  return fLastHit;
}
float CXobjlist::lineBest() {
  using namespace xobjlist;
  return fLineBest;
}

void CXobjlist::init(const CXvec3& lo, const CXvec3& hi, const int* cells) {
  using namespace xobjlist;
  exit();
  min = lo;
  max = hi;
  for (int a = 0; a < 3; ++a) {
    const float extent = hi[a] - lo[a];
    int n = cells[a] > 0 ? cells[a] : 1;
    // Cells are kept at least one unit wide. An extent of 12.5 split into 40 would give 0.31, so n
    // becomes 12; an extent below one unit, or NaN, gets a single cell.
    if (!(extent / float(n) >= 1.0f)) n = extent >= 1.0f ? int(std::min(extent, 1e6f)) : 1;
    dims[a] = std::clamp(n, 1, a == 1 ? kMaxCellsY : kMaxCellsXZ);
    cellSize[a] = extent / float(dims[a]);
    // A scale of 0 on a flat axis sends every finite position to cell 0 and counts it as inside.
    cellScale[a] = extent > 0.0f ? float(dims[a]) / extent : 0.0f;
  }
  raster_.assign(size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]), 0);
}

// An empty raster_ is what queries and insertObject test for. Entries inserted in this state get a
// record but no links, and the next init discards them.
void CXobjlist::exit() {
  clear();
  raster_.clear();
  raster_.shrink_to_fit();
}

void CXobjlist::clear() {
  // The entries keep their stale ids: a record freed here no longer points back at them.
  std::fill(raster_.begin(), raster_.end(), 0u);
  // Slot 0 of links_ and records_ is a placeholder, so that index 0 can mean "none" in the lists
  // and in an entry's link.
  links_.assign(1, TXobjlistPtr{});
  freeLinks_.clear();
  records_.assign(1, Record{});
  freeRecords_.clear();
}

bool CXobjlist::quantizeWithLimit(const CXvec3& p, int* cell) const {
  bool inside = true;
  for (int a = 0; a < 3; ++a) {
    const float f = (p[a] - min[a]) * cellScale[a];
    if (!(f > -1.0f)) {  // below the grid, or NaN
      cell[a] = 0;
      inside = false;
    } else if (f >= float(dims[a])) {
      // With ten cells, f = 10.0 gives cell 9 but reports outside, so the upper bound does not
      // belong to the grid.
      cell[a] = dims[a] - 1;
      inside = false;
    } else {
      cell[a] = int(f);  // truncation toward zero: less than a cell below min is cell 0
    }
  }
  return inside;
}

// Ignores the inside result: boxes reaching beyond the grid are listed in its border cells, and
// queries beyond it look in those same cells.
void CXobjlist::quantizeClamped(const CXvec3& p, int* cell) const { quantizeWithLimit(p, cell); }

// Accepts an entry's id only if the record points back at this very entry and agrees on the single
// or multi mode. Ids left over from clear, and copies of a linked entry, therefore resolve to 0
// and are treated as not inserted.
uint32_t CXobjlist::recordOf(const TXobjlistEntry* e) const {
  const uint32_t r = e->link & ~kObjlistMulti;
  if (r == 0 || r >= records_.size()) return 0;
  const Record& rec = records_[r];
  if (rec.entry != e || rec.single != !(e->link & kObjlistMulti)) return 0;
  return r;
}

bool CXobjlist::isSingle(const TXobjlistEntry* e) const {
  const uint32_t r = recordOf(e);
  return r != 0 && records_[r].single;
}

uint32_t CXobjlist::allocRecord(TXobjlistEntry* e, bool single) {
  uint32_t r;
  if (!freeRecords_.empty()) {
    r = freeRecords_.back();
    freeRecords_.pop_back();
  } else {
    r = uint32_t(records_.size());
    records_.emplace_back();
  }
  Record& rec = records_[r];
  rec.entry = e;
  rec.stamp = 0;
  rec.single = single;
  rec.links.clear();
  e->link = single ? r : (r | kObjlistMulti);
  e->prev = e->next = 0;
  return r;
}

// Writes to the entry, so an entry must be removed before its memory goes away. The links have to
// go first, while the record still lists them.
void CXobjlist::freeRecord(uint32_t r) {
  Record& rec = records_[r];
  unlinkAll(rec);
  rec.entry->link = 0;
  rec.entry = nullptr;
  rec.links.clear();
  rec.links.shrink_to_fit();
  freeRecords_.push_back(r);
}

uint32_t CXobjlist::allocLink(uint32_t record) {
  uint32_t l;
  if (!freeLinks_.empty()) {
    l = freeLinks_.back();
    freeLinks_.pop_back();
  } else {
    l = uint32_t(links_.size());
    links_.emplace_back();
  }
  links_[l] = {record, 0, 0, 0};
  return l;
}

// New links go to the head of the list, so within a cell the latest one is met first.
void CXobjlist::pushLink(uint32_t l, uint32_t cell) {
  TXobjlistPtr& link = links_[l];
  link.cell = cell;
  link.prev = 0;
  link.next = raster_[cell];
  if (link.next) links_[link.next].prev = l;
  raster_[cell] = l;
}

// Takes the record out of every cell without walking the cell lists, but keeps the record and its
// stamp. resize and move rely on this to relink under the same id.
void CXobjlist::unlinkAll(Record& rec) {
  for (const uint32_t l : rec.links) {
    const TXobjlistPtr link = links_[l];
    // A link without a predecessor is the head of its cell, so the raster slot has to be moved on
    // instead.
    if (link.prev)
      links_[link.prev].next = link.next;
    else
      raster_[link.cell] = link.next;
    if (link.next) links_[link.next].prev = link.prev;
    freeLinks_.push_back(l);
  }
  rec.links.clear();
}

void CXobjlist::logLinkCount(const TXobjlistEntry* e) const {
  // The link count a box of this extent may need (clamped per axis in float, so NaN and huge boxes stay sane).
  float count = 1.0f;
  for (int a = 0; a < 3; ++a) {
    float k = (e->max[a] - e->min[a]) * cellScale[a];
    k = k > 0.0f ? std::min(k, float(dims[a])) : 0.0f;
    // A box 2.5 cells wide can touch four cells, for example from 0.9 to 3.4, which is trunc(2.5)
    // + 2.
    count *= std::trunc(k) + 2.0f;
  }
  const float cells = float(dims[0]) * float(dims[1]) * float(dims[2]);
  const int n = int(std::min(count, cells));
  // Only logs; the caller still links the box in all its cells.
  if (n > 500) D_safelog("Objekt hat zu viele objlist-Einträge (%i)\n", n);
}

void CXobjlist::insertObject(uint32_t r) {
  using namespace xobjlist;
  Record& rec = records_[r];
  const TXobjlistEntry& e = *rec.entry;
  if (raster_.empty()) return;
  // A single entry is listed only in the cell of its centre, so queries must visit that cell to
  // meet it, whatever the size of its box. With the centre outside the grid it has a record but no
  // link, and a later move can bring it back in.
  if (rec.single) {
    int cell[3];
    if (quantizeWithLimit((e.min + e.max) * 0.5f, cell)) {
      const uint32_t l = allocLink(r);
      records_[r].links.push_back(l);
      pushLink(l, calcCell(cell));
    }
    return;
  }
  int lo[3], hi[3];
  quantizeClamped(e.min, lo);
  quantizeClamped(e.max, hi);
  // One link per covered cell: corners (0,0,0) and (2,1,0) give 3 * 2 * 1 = 6 links.
  forEachCell(lo, hi, [&](const int* cell) {
    const uint32_t l = allocLink(r);
    records_[r].links.push_back(l);
    pushLink(l, calcCell(cell));
    return false;
  });
}

void CXobjlist::insert(TXobjlistEntry* e, bool single) {
  // Makes a second insert of the same entry replace the first instead of listing it twice.
  remove(e);
  const uint32_t r = allocRecord(e, single);
  if (!single) logLinkCount(e);
  insertObject(r);
}

void CXobjlist::remove(TXobjlistEntry* e) {
  const uint32_t r = recordOf(e);
  if (r) freeRecord(r);
}

void CXobjlist::resize(TXobjlistEntry* e, const CXvec3& lo, const CXvec3& hi) {
  const uint32_t r = recordOf(e);
  // Must come before the bounds change is linked again, or the entry would stay in its old cells
  // too. An entry that is not in the grid just gets its new bounds.
  if (r) unlinkAll(records_[r]);
  e->min = lo;
  e->max = hi;
  if (!r) return;
  if (!records_[r].single) logLinkCount(e);
  insertObject(r);
}

void CXobjlist::move(TXobjlistEntry* e, const CXvec3& delta) {
  const uint32_t r = recordOf(e);
  if (r) unlinkAll(records_[r]);
  e->min += delta;
  e->max += delta;
  if (r) insertObject(r);
}

// Returns the index of the first link in the cell, not an entry; 0 stands for an empty cell or a
// position outside.
uint32_t CXobjlist::find(const CXvec3& p) const {
  int cell[3];
  if (raster_.empty() || !quantizeWithLimit(p, cell)) return 0;
  return raster_[calcCell(cell)];
}

bool CXobjlist::stampOnce(Record& rec) {
  using namespace xobjlist;
  // Single-cell records are stamped too, so a report continued over several boxes never repeats them.
  if (rec.stamp == sequence) return false;
  rec.stamp = sequence;
  return true;
}

// Reports whatever is listed in the cells the box touches, without comparing the boxes, so callers
// may get entries that do not overlap it. out needs room for |n| pointers.
int CXobjlist::find(const CXvec3& lo, const CXvec3& hi, TXobjlistEntry** out, int n) {
  using namespace xobjlist;
  if (n == 0 || raster_.empty()) return 0;
  // A negative n keeps the current sequence number, so the call continues the previous query and
  // leaves out entries already stamped; -8 still limits the result to 8.
  if (n > 0) ++sequence;
  const int limit = n > 0 ? n : -n;
  int c0[3], c1[3], count = 0;
  quantizeClamped(lo, c0);
  quantizeClamped(hi, c1);
  forEachCell(c0, c1, [&](const int* cell) {
    for (uint32_t l = raster_[calcCell(cell)]; l; l = links_[l].next) {
      Record& rec = records_[links_[l].record];
      if (!stampOnce(rec)) continue;
      out[count++] = rec.entry;
      if (count >= limit) return true;
    }
    return false;
  });
  return count;
}

TXobjlistEntry* CXobjlist::CDbox(const CXvec3& lo, const CXvec3& hi) {
  using namespace xobjlist;
  if (raster_.empty()) return nullptr;
  ++sequence;
  int c0[3], c1[3];
  quantizeClamped(lo, c0);
  quantizeClamped(hi, c1);
  TXobjlistEntry* found = nullptr;
  forEachCell(c0, c1, [&](const int* cell) {
    for (uint32_t l = raster_[calcCell(cell)]; l; l = links_[l].next) {
      Record& rec = records_[links_[l].record];
      if (!stampOnce(rec)) continue;
      const TXobjlistEntry& e = *rec.entry;
      // Cells are coarser than boxes, so the real bounds decide; boxes that merely touch count as
      // overlapping.
      if (e.min.x <= hi.x && e.max.x >= lo.x && e.min.y <= hi.y && e.max.y >= lo.y && e.min.z <= hi.z &&
          e.max.z >= lo.z) {
        found = rec.entry;
        return true;
      }
    }
    return false;
  });
  return found;
}

// Walks the segment cell by cell, collects the boxes it enters, then lets check refine them
// nearest first. Returns the smallest fraction check gave, or 1.0 for no hit; segments shorter
// than about 0.001 are not tested.
float CXobjlist::CDline(const CXvec3& start, const CXvec3& delta, Check check, TXobjlistEntry** hit, void* user) {
  using namespace xobjlist;
  if (delta * delta < 1e-6f || raster_.empty()) return 1.0f;
  ++sequence;
  // The reach is limited to the smallest cell size because the walk looks no further than the
  // directly neighbouring cells.
  const float reach =
      std::clamp(GLobjlistLineReach::current(), 0.0f, std::min({cellSize[0], cellSize[1], cellSize[2]}));
  int cell[3], last[3], step[3];
  float tMax[3];
  quantizeClamped(start, cell);
  quantizeClamped(start + delta, last);
  for (int a = 0; a < 3; ++a) {
    step[a] = last[a] > cell[a] ? 1 : last[a] < cell[a] ? -1 : 0;
    // tMax is the fraction at which the next border on this axis is crossed; 2.0 lies past the
    // segment's end, so an axis without steps is never chosen. With cells of 10 from 0, start 3
    // and delta 20, the first border is at (10 - 3) / 20 = 0.35 and the next at 0.85.
    tMax[a] = 2.0f;
    if (step[a] != 0) {
      const int b = cell[a] + (step[a] > 0);
      tMax[a] = std::max(0.0f, (float(b) * cellSize[a] + min[a] - start[a]) / delta[a]);
    }
  }
  // Gather the candidates along the cell walk, each once; with a reach, also from the neighbouring cells the
  // piece of the segment in this cell comes within reach of.
  CandidateList candidates;
  const auto gather = [&](const int* at) {
    for (uint32_t l = raster_[calcCell(at)]; l; l = links_[l].next) {
      const uint32_t r = links_[l].record;
      Record& rec = records_[r];
      if (!stampOnce(rec)) continue;
      const float t = segmentEntersBox(start, delta, *rec.entry, reach);
      if (t < 1.0f) candidates->push_back({r, rec.entry, t});
    }
  };
  float tIn = 0.0f;
  for (int cells = 0; cells < kMaxLineCells; ++cells) {
    const float tOut = std::min({tMax[0], tMax[1], tMax[2], 1.0f});
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = hi[a] = cell[a];
      if (reach <= 0.0f) continue;
      // Only the piece between tIn and tOut, which lies in this cell, decides which neighbours are
      // added.
      const float p0 = start[a] + delta[a] * tIn, p1 = start[a] + delta[a] * tOut;
      const float face = float(cell[a]) * cellSize[a] + min[a];
      if (std::min(p0, p1) - reach < face && cell[a] > 0) --lo[a];
      if (std::max(p0, p1) + reach > face + cellSize[a] && cell[a] + 1 < dims[a]) ++hi[a];
    }
    for (int z = lo[2]; z <= hi[2]; ++z)
      for (int y = lo[1]; y <= hi[1]; ++y)
        for (int x = lo[0]; x <= hi[0]; ++x) {
          const int at[3] = {x, y, z};
          gather(at);
        }
    // Steps over the nearest border; on equal fractions the lower axis goes first.
    int a = 0;
    if (tMax[1] < tMax[a]) a = 1;
    if (tMax[2] < tMax[a]) a = 2;
    if (tMax[a] > 1.0f) break;
    tIn = tMax[a];
    cell[a] += step[a];
    if (cell[a] < 0 || cell[a] >= dims[a]) break;
    const int b = cell[a] + (step[a] > 0);
    tMax[a] = (float(b) * cellSize[a] + min[a] - start[a]) / delta[a];
  }
  // Offer them nearest box first while a box could still beat the best accepted result.
  std::stable_sort(candidates->begin(), candidates->end(),
                   [](const Candidate& x, const Candidate& y) { return x.t < y.t; });
  float best = 1.0f;
  TXobjlistEntry* bestEntry = nullptr;
  for (const Candidate& c : *candidates) {
    // The list is sorted, so no later box can win either: once a check has returned 0.4, a box
    // entered at 0.5 ends the loop.
    if (!(c.t < best)) break;
    // An earlier check may have removed this entry.
    if (!stillLinked(c.record, c.entry)) continue;
    fLastHit = c.t;
    fLineBest = best;
    const float result = check(start, delta, c.entry, user);
    if (result < best) {
      best = result;
      bestEntry = c.entry;
    }
  }
  fLineBest = best;
  // On a miss *hit keeps its old value, so callers should set it beforehand or test the result.
  if (bestEntry && hit) *hit = bestEntry;
  return best;
}

float CXobjlist::CDline(const CXvec3& start, const CXvec3& delta, TXobjlistEntry** hit) {
  using namespace xobjlist;
  return CDline(start, delta, dummyCheck, hit, nullptr);
}

float CXobjlist::CDboxMove(const CXvec3& lo, const CXvec3& hi, const CXvec3& delta, bool ahead, TXobjlistEntry** hit,
                           Filter filter) {
  using namespace xobjlist;
  if (raster_.empty()) return 1.0f;
  CXvec3 sweptMin = lo, sweptMax = hi;
  // Stretches the box only on the side it moves towards, so it covers the start, the end and
  // everything between.
  for (int a = 0; a < 3; ++a) (delta[a] < 0.0f ? sweptMin[a] : sweptMax[a]) += delta[a];
  ++sequence;
  int c0[3], c1[3];
  quantizeClamped(sweptMin, c0);
  quantizeClamped(sweptMax, c1);
  const CXvec3 centre = (lo + hi) * 0.5f;
  CandidateList candidates;
  for (int z = c0[2]; z <= c1[2]; ++z)
    for (int y = c0[1]; y <= c1[1]; ++y)
      for (int x = c0[0]; x <= c1[0]; ++x) {
        const int cell[3] = {x, y, z};
        for (uint32_t l = raster_[calcCell(cell)]; l; l = links_[l].next) {
          const uint32_t r = links_[l].record;
          Record& rec = records_[r];
          if (!stampOnce(rec)) continue;
          const TXobjlistEntry& e = *rec.entry;
          bool misses = false;
          for (int a = 0; a < 3; ++a) misses = misses || e.min[a] > sweptMax[a] || e.max[a] < sweptMin[a];
          if (misses) continue;
          float tEnter = 0.0f, tExit = 1.0f;
          for (int a = 0; a < 3 && tExit >= tEnter; ++a) {
            // Without movement on an axis the full range holds, because the swept test above has
            // already shown overlap there.
            float near = 0.0f, far = 1.0f;
            if (std::fabs(delta[a]) >= 1e-8f) {
              // From the leading face meeting the box to the trailing face leaving it: lo 0, hi 2,
              // delta 10 and a box from 5 to 6 give 0.3 and 0.6. Backward movement yields them
              // reversed, hence the swap. Boxes overlapping at the start enter at 0.
              near = (e.min[a] - hi[a]) / delta[a];
              far = (e.max[a] - lo[a]) / delta[a];
              if (near > far) std::swap(near, far);
            }
            tEnter = std::max(tEnter, near);
            tExit = std::min(tExit, far);
          }
          if (tExit < tEnter) continue;
          // Drops boxes whose centre lies behind the moving box's centre, so something already
          // overlapped does not block moving away from it.
          if (ahead && ((e.min + e.max) * 0.5f - centre) * delta < 0.0f) continue;
          candidates->push_back({r, rec.entry, tEnter});
        }
      }
  float best = 1.0f;
  TXobjlistEntry* bestEntry = nullptr;
  for (const Candidate& c : *candidates) {
    // The candidates are unsorted here, so a later one may still be nearer and the loop goes on.
    // The filter is asked only about entries that would beat the best so far, and on equal
    // fractions the first collected stays.
    if (!(c.t < best) || !stillLinked(c.record, c.entry)) continue;
    if (filter && !filter(c.entry)) continue;
    best = c.t;
    bestEntry = c.entry;
  }
  if (bestEntry && hit) *hit = bestEntry;
  return best;
}
