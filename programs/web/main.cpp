// The page's one module: the three programs, each run with the command line the page
// gives, its first word the program's name.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"

namespace {

template <class Rules>
int run_with(std::vector<char*>& argv, const core::Program& prog) {
    Rules rules;
    return app::run_program(static_cast<int>(argv.size()) - 1, argv.data(), prog, rules);
}

}  // namespace

// `line`: the program's name and its options, one to a line. Returns the program's
// exit status, 2 for a name that is no program here.
extern "C" EMSCRIPTEN_KEEPALIVE int web_main(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(*p);
        }
    }
    if (!word.empty()) words.push_back(word);
    if (words.empty()) return 2;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);  // argv[argc], as a C main gets it
    const std::string& name = words[0];
    if (name == "qorin3") return run_with<qorin3::Rules>(argv, qorin3::program());
    if (name == "dorva") return run_with<dorva::Rules>(argv, dorva::program());
    if (name == "vuzuvivi") return run_with<vuzuvivi::Rules>(argv, vuzuvivi::program());
    return 2;
}
