#include "corvanda/shell/help_window.h"

#include <algorithm>
#include <memory>

#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/startup.h"
#include "platform/base/strings.h"
#include "platform/pc/bios.h"
#include "platform/toolkit/boxes.h"
#include "platform/toolkit/colours.h"
#include "platform/toolkit/commands.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/host.h"
#include "platform/toolkit/keys.h"

namespace corvanda {

namespace {

HelpState g_help;

// The database, open for one index load or one help window.
struct OpenDatabase {
  std::unique_ptr<HelpFileSource> source;
  std::unique_ptr<HelpReader> reader;
};

// Corvanda.hlp for binary reading, else Corvanda.TXT for text reading; the tree is read
// when none is in memory. No reader when neither opens or the tree is unreadable.
OpenDatabase OpenHelpDatabase() {
  OpenDatabase db;
  std::string path = HelpFilePath(ProgramPath());
  dos::Handle h;
  if (dos::open(path, dos::Access::Read, h) == dos::kOk) {
    db.source = std::make_unique<HelpFileSource>(h);
    if (!g_help.have_tree) {
      if (!ReadHelpTree(*db.source, g_help.tree)) return {};
      g_help.have_tree = true;
    }
    uint64_t start = g_help.tree.TextOffset();
    db.source->Seek(start);
    db.reader = std::make_unique<HelpReader>(*db.source, &g_help.tree, start);
    return db;
  }
  path = path.substr(0, path.rfind('.') + 1) + "TXT";
  if (dos::open(path, dos::Access::Read, h) != dos::kOk) return {};
  db.source = std::make_unique<HelpFileSource>(h);
  db.reader = std::make_unique<HelpReader>(*db.source, nullptr, 0);
  return db;
}

std::string WithoutLineFeed(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The body lines of a topic: after its title line (kept in `title` when asked for), up
// to the next line beginning with "<", links converted.
std::vector<HelpLine> ReadBody(HelpReader& reader, const HelpTopic& topic,
                               std::string* title = nullptr) {
  std::vector<HelpLine> body;
  std::string line;
  reader.Seek(topic.position);
  if (!reader.ReadLine(line)) return body;
  if (title) *title = WithoutLineFeed(line);
  while (reader.ReadLine(line) && line[0] != '<') body.push_back(ConvertHelpLine(WithoutLineFeed(line)));
  return body;
}

struct LinkPlace {
  int line = 0;
  HelpLink link;
};

// The help window on screen: what its procedure works on.
struct HelpWindow {
  HelpReader* reader = nullptr;
  const HelpTopic* topic = nullptr;
  std::vector<HelpLine> body;
  std::vector<LinkPlace> links;  // in text order, as the highlights are
  int selected = -1;
  tk::Window text_box = nullptr;
  std::string then_show;         // the topic to show once this window is closed
  bool navigating = false;       // closed to show another topic: the history stays
};
HelpWindow* g_window = nullptr;

void FillTextBox(HelpWindow& hw) {
  for (size_t i = 0; i < hw.body.size(); ++i) {
    tk::add_text_line(hw.text_box, hw.body[i].text);
    for (const HelpLink& link : hw.body[i].links) {
      tk::add_highlight(hw.text_box, int(i), link.col, link.length);
      hw.links.push_back(LinkPlace{int(i), link});
    }
  }
}

void SelectLink(HelpWindow& hw, int index) {
  hw.selected = index;
  tk::select_highlight(hw.text_box, index);
}

// Closes the help window to show `name` in a new one; a name the index does not know
// leaves the window as it is, with the beep.
void GoTo(tk::Window dlg, HelpWindow& hw, const std::string& name) {
  if (name.empty() || !FindHelpTopic(Help().topics, name)) {
    tk::beep();
    return;
  }
  hw.then_show = name;
  hw.navigating = true;
  tk::end_dialog(dlg, false);
}

// The body of `name` in a bordered window at the top left of the text box, one row
// down, until the next key press or mouse click.
void ShowDefinition(HelpWindow& hw, const std::string& name) {
  const HelpTopic* topic = FindHelpTopic(Help().topics, name);
  if (!topic) {
    tk::beep();
    return;
  }
  std::vector<HelpLine> body = ReadBody(*hw.reader, *topic);
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) text += (i ? "\n" : "") + body[i].text;
  int height = std::min(topic->height, tk::screen_rows() - 10) + 3;
  tk::Rect at = tk::window_rect(hw.text_box);
  // Keys typed ahead would only dismiss the definition before it was read.
  bios::poke16(bios::kKeyBufferHead, bios::peek16(bios::kKeyBufferTail));
  int width = std::min(topic->width + 2, tk::screen_cols() - at.left);
  tk::Window box = tk::text_box_window(tk::parent(hw.text_box), nullptr, text, at.left, at.top + 1,
                                       height, width, tk::class_attr(hw.text_box, tk::kStd));
  for (size_t i = 0; i < body.size(); ++i)
    for (const HelpLink& link : body[i].links) tk::add_highlight(box, int(i), link.col, link.length);
  tk::repaint(box);
  for (;;) {
    tk::host().present();
    auto event = tk::host().wait_input(std::nullopt);
    if (!event || std::holds_alternative<screen::KeyPress>(*event)) break;
    auto* mouse = std::get_if<screen::MouseEvent>(&*event);
    if (mouse && mouse->action == screen::MouseEvent::Action::Press) break;
  }
  tk::close_window(box);
}

// Enter on a link, or a double click: a topic link shows its topic, a "*" link its
// definition.
void FollowLink(tk::Window dlg, HelpWindow& hw) {
  if (hw.selected < 0 || hw.selected >= int(hw.links.size())) return;
  const HelpLink& link = hw.links[size_t(hw.selected)].link;
  if (link.popup)
    ShowDefinition(hw, link.target);
  else
    GoTo(dlg, hw, link.target);
}

// The link under the last click in the text box, or -1.
int ClickedLink(const HelpWindow& hw) {
  int line, col;
  if (!tk::last_text_click(hw.text_box, line, col)) return -1;
  for (size_t i = 0; i < hw.links.size(); ++i) {
    const LinkPlace& p = hw.links[i];
    if (p.line == line && col >= p.link.col && col < p.link.col + p.link.length) return int(i);
  }
  return -1;
}

int16_t HelpBoxProc(tk::Window w, tk::Msg msg, tk::Param p1, tk::Param p2) {
  HelpWindow& hw = *g_window;
  switch (msg) {
    case tk::Msg::Create:
      tk::set_window_class(w, tk::WindowClass::HelpBox);
      break;
    case tk::Msg::InitDialog:
      hw.text_box = tk::control_window(*tk::dialog_of(w), ID_HELPTEXT);
      if (hw.text_box) FillTextBox(hw);
      break;
    case tk::Msg::Keyboard: {
      tk::KeyCode k = tk::KeyCode(p1);
      int n = int(hw.links.size());
      if ((k == tk::key::kTab || k == tk::key::kShiftTab) && hw.text_box) {
        if (n == 0) return 1;
        int next = k == tk::key::kTab ? (hw.selected + 1) % n : (hw.selected <= 0 ? n - 1 : hw.selected - 1);
        SelectLink(hw, next);
        return 1;
      }
      if (k == tk::key::kEnter && hw.selected >= 0 && tk::focus_window() == hw.text_box) {
        FollowLink(w, hw);
        return 1;
      }
      break;
    }
    case tk::Msg::Command:
      if (p1 == ID_HELPTEXT && (p2 == tk::kTextClick || p2 == tk::kTextDoubleClick)) {
        int clicked = ClickedLink(hw);
        if (clicked < 0) return 1;
        SelectLink(hw, clicked);
        if (p2 == tk::kTextDoubleClick || hw.links[size_t(clicked)].link.popup) FollowLink(w, hw);
        return 1;
      }
      if (p2 != tk::kPressed) break;
      switch (p1) {
        case ID_BACK:
          if (Help().history.size() > 1) {
            hw.then_show = Help().history[1];
            hw.navigating = true;
            Help().history.erase(Help().history.begin());
            tk::end_dialog(w, false);
          }
          return 1;
        case ID_PREV: GoTo(w, hw, hw.topic->previous_name); return 1;
        case ID_NEXT: GoTo(w, hw, hw.topic->next_name); return 1;
        default: break;
      }
      break;
    default:
      break;
  }
  return tk::default_proc(w, msg, p1, p2);
}

// One help window for `name`; `then_show` gets the topic to show next. False when the
// topic is not in the index or the database does not open.
bool ShowOneTopic(const std::string& name, std::string& then_show) {
  HelpState& h = g_help;
  const HelpTopic* topic = FindHelpTopic(h.topics, name);
  if (!topic) return false;
  OpenDatabase db = OpenHelpDatabase();
  if (!db.reader) return false;
  if (h.history.empty() || !base::iequal(h.history.front(), name)) h.history.insert(h.history.begin(), name);

  HelpWindow hw;
  hw.reader = db.reader.get();
  hw.topic = topic;
  std::string title;
  hw.body = ReadBody(*db.reader, *topic, &title);

  tk::Dialog d = HelpBoxDialog;
  int visible = std::max(std::min(topic->height, tk::screen_rows() - 10), 0);
  d.title = title.c_str();
  d.height = int16_t(visible + 7);
  // A help text may hold lines wider than the screen: the box stays on it, and the text
  // box in it, and the lines are cut at its edge.
  d.width = int16_t(std::min(std::max(topic->width + 6, 45), tk::screen_cols()));
  for (tk::Control& c : d.controls) {
    if (c.cls == tk::WindowClass::None) break;
    if (c.cls == tk::WindowClass::TextBox) {
      c.height = int16_t(visible + 2);
      c.width = int16_t(std::min(std::max(topic->width + 2, 40), d.width - 4));
    } else if (c.cls == tk::WindowClass::Button) {
      c.row = int16_t(visible + 3);
      c.col = int16_t(c.col + (d.width - 40) / 2);
    }
  }
  if (h.history.size() <= 1) tk::disable_control(d, ID_BACK);
  if (topic->previous_name.empty()) tk::disable_control(d, ID_PREV);
  if (topic->next_name.empty()) tk::disable_control(d, ID_NEXT);

  h.shown = true;
  g_window = &hw;
  tk::run_dialog(d, true, HelpBoxProc);
  g_window = nullptr;
  h.shown = false;
  if (!hw.navigating) h.history.clear();
  then_show = hw.then_show;
  return true;
}

}  // namespace

HelpState& Help() { return g_help; }

std::string HelpFilePath(std::string_view program_path) {
  size_t slash = program_path.rfind('\\');
  std::string path;
  if (slash != std::string_view::npos) path = program_path.substr(0, slash + 1);
  return path + "Corvanda.hlp";
}

void UnloadHelpIndex() {
  g_help.topics.clear();
  g_help.tree = HelpTree{};
  g_help.have_tree = false;
  g_help.index_read = false;
}

void LoadHelpIndex() {
  if (g_help.shown) return;
  UnloadHelpIndex();
  g_help.index_read = true;
  OpenDatabase db = OpenHelpDatabase();
  if (!db.reader) return;
  g_help.topics = LoadHelpTopics(*db.reader);
}

bool ShowHelpTopic(tk::Window, const char* name) {
  if (g_help.shown) return true;
  if (!g_help.index_read) LoadHelpIndex();
  std::string request;
  for (const char* c = name ? name : ""; *c; ++c)
    if (*c != '~') request.push_back(*c);
  std::string then_show;
  if (!ShowOneTopic(request, then_show)) return false;
  while (!then_show.empty()) {
    std::string next = std::move(then_show);
    then_show.clear();
    if (!ShowOneTopic(next, then_show)) break;
  }
  return true;
}

}  // namespace corvanda
