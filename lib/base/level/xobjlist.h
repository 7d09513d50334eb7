// Object grid: a uniform 3D grid of cells over a box, each cell listing the boxes (entries) that lie in it;
// answers which boxes lie near a point, a box, a segment or a swept box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/xvector.h"

// A box in the grid, embedded in its owner (nine words: words 7-15 of an `objlistentry` script object).
// `link` holds the id of the grid's record of this entry (0 = in no list; kObjlistMulti tagged for a multi-cell
// entry); `prev` and `next` are kept at 0. An id counts only while the grid's record points back at the entry, so
// a zeroed or stale entry (a new object, a loaded world) is in no list.
struct TXobjlistEntry {
  CXvec3 min, max;
  uint32_t link;
  uint32_t prev;
  uint32_t next;
};
static_assert(sizeof(TXobjlistEntry) == 36 && offsetof(TXobjlistEntry, link) == 24);

inline constexpr uint32_t kObjlistMulti = 0x80000000u;

// One link of a cell list (grid-owned): its record, its neighbours by link id (0 = none) and its cell.
struct TXobjlistPtr {
  uint32_t record;
  uint32_t prev;
  uint32_t next;
  uint32_t cell;
};

class CXobjlist {
 public:
  using Check = float (*)(const CXvec3& start, const CXvec3& delta, TXobjlistEntry* e, void* user);
  using Filter = bool (*)(TXobjlistEntry* e);

  CXvec3 min{0, 0, 0}, max{0, 0, 0};
  int dims[3] = {0, 0, 0};
  CXvec3 cellSize{0, 0, 0};
  CXvec3 cellScale{0, 0, 0};

  CXobjlist() = default;
  CXobjlist(const CXobjlist&) = delete;
  CXobjlist& operator=(const CXobjlist&) = delete;

  // Per axis the requested count when each cell is at least one unit, else one cell per unit (at least one);
  // then at most 10 cells on y and 40 on x and z.
  void init(const CXvec3& min, const CXvec3& max, const int* cells);
  // Detaches every entry and releases the cells.
  void exit();
  bool active() const { return !raster_.empty(); }
  // Detaches every entry; the cells stay.
  void clear();

  // Links the entry: single-cell mode into the cell of its box centre (nowhere when that lies outside), else
  // into every cell its box overlaps (clamped to the border cells). An inserted entry is removed first.
  void insert(TXobjlistEntry* e, bool single);
  // Unlinks the entry; an entry in no list is left alone.
  void remove(TXobjlistEntry* e);
  void resize(TXobjlistEntry* e, const CXvec3& min, const CXvec3& max);
  void move(TXobjlistEntry* e, const CXvec3& delta);
  // True while the entry is linked by this grid (in single-cell mode for isSingle).
  bool contains(const TXobjlistEntry* e) const { return recordOf(e) != 0; }
  bool isSingle(const TXobjlistEntry* e) const;

  // Walks the list of the cell holding p (none when p quantizes outside): first link id, then next().
  uint32_t find(const CXvec3& p) const;
  TXobjlistEntry* entryOf(uint32_t link) const { return records_[links_[link].record].entry; }
  uint32_t next(uint32_t link) const { return links_[link].next; }

  // The entries listed in the cells the box meets (by cell membership, no box test), each once, at most |n|;
  // n > 0 starts a new report, n < 0 continues the previous one (entries reported then are skipped).
  int find(const CXvec3& min, const CXvec3& max, TXobjlistEntry** out, int n);
  int find(const TXobjlistEntry* e, TXobjlistEntry** out, int n) { return find(e->min, e->max, out, n); }
  // An entry whose box overlaps the box (touching counts); null when none.
  TXobjlistEntry* CDbox(const CXvec3& min, const CXvec3& max);
  // The segment start .. start + delta: the candidates are offered to the check in order of the fraction at
  // which the segment enters their box, while that is below the best check result; returns the best result
  // (1.0 none) and its entry. The check may move, remove or query entries; removed ones are not offered.
  float CDline(const CXvec3& start, const CXvec3& delta, Check check, TXobjlistEntry** hit, void* user);
  // The fraction at which the segment enters the nearest box.
  float CDline(const CXvec3& start, const CXvec3& delta, TXobjlistEntry** hit);
  // Sweeps the box by delta: the smallest fraction in [0, 1) at which it touches an entry the filter accepts
  // (asked in cell-walk order, only for entries that would improve the result); `ahead` ignores entries behind
  // the motion. 1.0 when none.
  float CDboxMove(const CXvec3& min, const CXvec3& max, const CXvec3& delta, bool ahead, TXobjlistEntry** hit,
                  Filter filter);

  // Box-entry fraction of the candidate CDline is offering now, and its best check result so far.
  static float lastHit();
  static float lineBest();

 private:
  struct Record {
    TXobjlistEntry* entry = nullptr;  // null: free
    uint32_t stamp = 0;
    bool single = false;
    std::vector<uint32_t> links;  // link ids in use
  };
  bool quantizeWithLimit(const CXvec3& p, int* cell) const;
  void quantizeClamped(const CXvec3& p, int* cell) const;
  uint32_t calcCell(const int* cell) const { return uint32_t(cell[0] + (cell[1] + cell[2] * dims[1]) * dims[0]); }
  uint32_t recordOf(const TXobjlistEntry* e) const;
  uint32_t allocRecord(TXobjlistEntry* e, bool single);
  void freeRecord(uint32_t r);
  uint32_t allocLink(uint32_t record);
  void pushLink(uint32_t link, uint32_t cell);
  void unlinkAll(Record& rec);
  void insertObject(uint32_t r);
  bool stillLinked(uint32_t r, const TXobjlistEntry* e) const { return records_[r].entry == e; }
  // Marks the record reported by the current query; false when it already was.
  bool stampOnce(Record& rec);
  void logLinkCount(const TXobjlistEntry* e) const;

  std::vector<uint32_t> raster_;  // per cell the first link id (0 = empty)
  std::vector<TXobjlistPtr> links_{TXobjlistPtr{}};
  std::vector<uint32_t> freeLinks_;
  std::vector<Record> records_{Record{}};
  std::vector<uint32_t> freeRecords_;
};

// The grid of every `objlistentry` script object, set up over the level box when a level is loaded.
extern CXobjlist GLobjlist;
