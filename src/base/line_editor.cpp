/*
 * Puts libedit's readline call behind the LineEditor interface when QOR_HAVE_LIBEDIT is defined;
 * without it the factory gives nullptr, so a caller must test the pointer before use.
 */
#include "base/line_editor.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#ifdef QOR_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace qor {

#ifdef QOR_HAVE_LIBEDIT
namespace {

bool IsBlank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

class EditlineEditor final : public LineEditor {
 public:
  EditlineEditor() {
    rl_readline_name = "qor32";
    using_history();
  }
  ~EditlineEditor() override { clear_history(); }

  bool ReadLine(const std::string& prompt, std::string* line) override {
    // Text still in the stdio buffer has to reach the terminal before the prompt is drawn.
    std::fflush(stdout);
    char* text = readline(prompt.c_str());
    if (text == nullptr) return false;
    line->assign(text);
    // The buffer comes from malloc, so it is released with free, after the copy.
    std::free(text);
    if (!IsBlank(*line)) add_history(line->c_str());
    return true;
  }
};

}  // namespace

std::unique_ptr<LineEditor> NewTerminalLineEditor() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  return std::make_unique<EditlineEditor>();
}
#else
std::unique_ptr<LineEditor> NewTerminalLineEditor() { return nullptr; }
#endif

}  // namespace qor
