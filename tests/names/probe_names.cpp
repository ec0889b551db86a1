// Names in window definitions are checked when the code compiles. PROBE picks one fault; the
// build of each must fail and name it, and PROBE 0 (no fault) must compile.

#include "runtime/Definition.h"

namespace {

using K = rt::ControlKind;

constexpr rt::ControlDef Sheet[] = {
    {"?SHEET1", K::Sheet},
    {"?TAB1", K::Tab, "One", "?SHEET1"},
    {"?STRING1", K::Text, "On one", "?TAB1"},
};
constexpr rt::ControlDef List{.label = "?LIST1", .kind = K::List, .text = " a| b"};
constexpr rt::MenuDef Menu[] = {
    {rt::MenuKind::Command, "?OPEN", "Open"},
    {rt::MenuKind::Menu, "", "&File"},
    {rt::MenuKind::Item, "?EXIT", "E&xit", "", 0, 1},
};

#if PROBE == 0
constexpr auto Controls = rt::controlTable(Sheet, List);
static_assert(rt::control<K::List>(Controls, "?LIST1") == 4);
static_assert(rt::control<K::Text>(Controls, "?STRING1") == 3);
static_assert(rt::menuEntry(Menu, "?EXIT") == -2);
#elif PROBE == 1 // a label the table lacks
constexpr auto Controls = rt::controlTable(Sheet, List);
constexpr rt::ListId List2 = rt::control<K::List>(Controls, "?LIST2");
#elif PROBE == 2 // a label twice
constexpr auto Controls = rt::controlTable(Sheet, List, List);
#elif PROBE == 3 // the control named is of another kind
constexpr auto Controls = rt::controlTable(Sheet, List);
constexpr rt::CheckId Check = rt::control<K::Check>(Controls, "?LIST1");
#elif PROBE == 4 // a menu entry the menu lacks
constexpr int Close = rt::menuEntry(Menu, "?CLOSE");
#elif PROBE == 5 // an owner that is no earlier tab
constexpr rt::ControlDef Orphan{.label = "?STRING9", .kind = K::Text, .owner = "?TAB9"};
constexpr auto Controls = rt::controlTable(Sheet, Orphan);
#elif PROBE == 6 // a tab owned by something other than a sheet
constexpr rt::ControlDef Tab{.label = "?TAB2", .kind = K::Tab, .owner = "?STRING1"};
constexpr auto Controls = rt::controlTable(Sheet, Tab);
#endif

} // namespace
