// A small screen program for the terminal test under tmux: draws a screen through the
// terminal display, shows the BIOS code of each key it gets, ends on Enter; '!' makes
// it crash. With an argument, it writes its process id to that file once drawn.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/screen/terminal.h"
#include "platform/screen/text_screen.h"

int main(int argc, char** argv) {
  using namespace screen;
  // The keyboard first, as the programs make them: the display asks where the cursor is.
  auto input = make_terminal_input();
  if (!input) {
    fprintf(stderr, "terminal_probe: standard input is not a terminal\n");
    return 2;
  }
  std::string error;
  TerminalOptions options;
  options.keep_final_screen = true;
  auto display = make_terminal_display(options, error);
  if (!display) {
    input.reset();
    fprintf(stderr, "terminal_probe: %s\n", error.c_str());
    return 2;
  }
  TextScreen text(80, 25);
  text.clear(0x17);
  text.write(2, 1, "\xC9\xCD\xCD\xCD\xCD\xBB", 0x1F);
  text.write(2, 2, "\xBA\x01 \x82\xB0\xBA", 0x1F);
  text.write(2, 3, "probe ready", 0x4E);
  text.set_cursor(10, 5);
  display->present(text);
  if (argc > 1) {
    if (FILE* f = fopen(argv[1], "w")) {
      fprintf(f, "%d\n", int(getpid()));
      fclose(f);
    }
  }
  while (auto event = input->next(-1)) {
    auto* key = std::get_if<KeyPress>(&*event);
    if (!key) continue;
    if (key->ascii == '!') raise(SIGSEGV);
    char line[32];
    snprintf(line, sizeof line, "key %04X  ", key->code());
    text.write(2, 4, line, 0x17);
    display->present(text);
    if (key->code() == 0x1C0D) break;
  }
  input.reset();
  display->finish(text, 0);
  return 0;
}
