// The network level's player info table: ordering by frags then deaths (one pass per change), insert and update
// with -1 and empty names, frags and deaths counted by slot, lookups of slots that are not there.
#include <string>
#include <vector>

#include "game/scripts/world/sl_level.h"
#include "trigger_fixture.h"

namespace net_player_table_test {

using NetPlayerTable = TriggerLevel;

// The cast gives the null a pointer type; a bare nullptr would be deduced as std::nullptr_t by a
// template.
o_levelNetwork* makeLevel() { return SL_new<o_levelNetwork>(static_cast<TXslObject*>(nullptr)); }

// The parameters are in another order than the script function's: here the number comes before
// info, there info comes before the number. Both are ints, so the compiler would not notice a
// swap.
void insert(o_levelNetwork* l, const std::string& name, int frags, int deaths, int number, int info = 0,
            int team = -1) {
  SLstr<64> s;
  s = name;
  SL_call(l, slot_levelNetwork_insert_info_netplayer, *s.s(), frags, deaths, info, number, team);
}

// The table top to bottom as "number:frags/deaths".
std::string order(o_levelNetwork* l) {
  // Name, info and team are left out, so two equal strings prove the same order and counts but not
  // that those three fields are unchanged.
  std::string s;
  for (int i = 0; i < l->playerInfo.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(l->playerInfo[i].number) + ":" + std::to_string(l->playerInfo[i].frags) + "/" +
         std::to_string(l->playerInfo[i].deaths);
  }
  return s;
}

TEST_F(NetPlayerTable, MoreFragsFirstThenFewerDeathsAndAPassMovesOnePlace) {
  auto* l = makeLevel();
  insert(l, "a", 0, 0, 0);
  insert(l, "b", 0, 0, 1);
  insert(l, "c", 0, 0, 2);
  EXPECT_EQ(order(l), "0:0/0 1:0/0 2:0/0");
  // The kill makes slot 2 the best entry, yet the pass that follows lifts it from third to second
  // place. It takes the explicit sort below to bring it to the top.
  SL_call(l, slot_levelNetwork_spieler_hat_einen_kill_erreicht, 2);
  EXPECT_EQ(order(l), "0:0/0 2:1/0 1:0/0") << "one pass moves the last entry up one place only";
  SL_call(l, slot_levelNetwork_sort_info_netplayer);
  EXPECT_EQ(order(l), "2:1/0 0:0/0 1:0/0");
  SL_call(l, slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt, 0, 0);
  EXPECT_EQ(order(l), "2:1/0 1:0/0 0:0/1") << "equal frags: fewer deaths first";
  // Slot 2 goes from 1/0 to 0/1. It falls behind slot 1, which has no deaths, but stays ahead of
  // slot 0, because entries with equal frags and deaths keep their order.
  SL_call(l, slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt, 2, 1);
  EXPECT_EQ(order(l), "1:0/0 2:0/1 0:0/1") << "a death of one's own making costs a frag too";
  SL_call(l, slot_levelNetwork_spieler_hat_team_gewaehlt, 1, 1);
  SL_call(l, slot_levelNetwork_spieler_hat_team_gewaehlt, 1, 3);  // no side the table knows: refused
  // The start values match no expected result, so a lookup that wrote nothing would fail.
  int frags = -9, deaths = -9, info = -9, team = -9;
  SL_call(l, slot_levelNetwork_hole_info_werte, 1, frags, deaths, info, team);
  EXPECT_EQ(std::vector<int>({frags, deaths, info, team}), std::vector<int>({0, 0, 0, 1}));
}

TEST_F(NetPlayerTable, InsertAndUpdateKeepOrClearFieldsByTheirMarks) {
  auto* l = makeLevel();
  // The marks differ by field: frags and deaths of -1 are stored as 0, while info -2 and team -1
  // are kept as given.
  insert(l, "Server", -1, -1, 0, -2, -1);
  insert(l, "", 2, 1, 4, -1, 2);
  ASSERT_EQ(l->playerInfo.size(), 2);
  int frags, deaths, info, team;
  SL_call(l, slot_levelNetwork_hole_info_werte, 0, frags, deaths, info, team);
  EXPECT_EQ(std::vector<int>({frags, deaths, info, team}), std::vector<int>({0, 0, -2, -1}))
      << "-1 reads 0, but a team of -1 is no side yet";
  const int four = SL_call(l, slot_levelNetwork_hole_info_spieler_nummer, 4);
  // The lookup returns a position in the table, or -1 for a slot that is not there, so it must be
  // checked before it is used as an index.
  ASSERT_GE(four, 0);
  EXPECT_EQ(l->playerInfo[four].name.str(), "");
  insert(l, "Vier", 5, 0, 4);
  EXPECT_EQ(l->playerInfo.size(), 2) << "a second insert replaces the slot's entry";

  SLstr<64> none;
  // An empty name and a -1 for deaths or info leave the stored value alone: "Vier", 0 and 0
  // survive while frags change from 5 to 7.
  SL_call(l, slot_levelNetwork_update_info_netplayer, *none.s(), 7, -1, -1, 4, -1);
  SL_call(l, slot_levelNetwork_hole_info_werte, 4, frags, deaths, info, team);
  EXPECT_EQ(std::vector<int>({frags, deaths, info, team}), std::vector<int>({7, 0, 0, -1}));
  // The position is looked up again instead of reusing the earlier one, since sorting can move an
  // entry.
  EXPECT_EQ(l->playerInfo[SL_call(l, slot_levelNetwork_hole_info_spieler_nummer, 4)].name.str(), "Vier");
  SL_call(l, slot_levelNetwork_update_info_netplayer, *none.s(), -1, 3, 1, 4, 2);
  SL_call(l, slot_levelNetwork_hole_info_werte, 4, frags, deaths, info, team);
  EXPECT_EQ(std::vector<int>({frags, deaths, info, team}), std::vector<int>({-1, 3, 1, 2}))
      << "frags are always written";

  insert(l, std::string(30, 'x'), 0, 0, 5);
  EXPECT_EQ(l->playerInfo[SL_call(l, slot_levelNetwork_hole_info_spieler_nummer, 5)].name.str().size(), 18u)
      << "names are cut to the table's width";
}

TEST_F(NetPlayerTable, SlotsNotInTheTableChangeNothing) {
  auto* l = makeLevel();
  insert(l, "a", 1, 1, 0);
  const std::string before = order(l);
  SL_call(l, slot_levelNetwork_spieler_hat_einen_kill_erreicht, 6);
  SL_call(l, slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt, 6, 1);
  SL_call(l, slot_levelNetwork_spieler_hat_team_gewaehlt, 6, 1);
  SL_call(l, slot_levelNetwork_remove_info_netplayer, 6);
  SLstr<8> n;
  SL_call(l, slot_levelNetwork_update_info_netplayer, *n.s(), 9, 9, 9, 6, 9);
  EXPECT_EQ(order(l), before);
  EXPECT_EQ(SL_call(l, slot_levelNetwork_hole_info_spieler_nummer, 6), -1);
  // For a missing slot the values are overwritten with 0, not left at 5. A caller cannot tell that
  // from a player with no frags and must ask for the position, which gives -1.
  int frags = 5, deaths = 5, info = 5, team = 5;
  SL_call(l, slot_levelNetwork_hole_info_werte, 6, frags, deaths, info, team);
  EXPECT_EQ(std::vector<int>({frags, deaths, info, team}), std::vector<int>({0, 0, 0, 0}));
  EXPECT_EQ(SL_call(l, slot_levelNetwork_player_nr_anhand_id_ermitteln, 1234), -1);
  // Removing a slot that is there empties the table, which shows that the earlier removal did
  // nothing because slot 6 was absent.
  SL_call(l, slot_levelNetwork_remove_info_netplayer, 0);
  EXPECT_EQ(l->playerInfo.size(), 0);
}

}  // namespace net_player_table_test
