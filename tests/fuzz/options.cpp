// The command line on any words: each line of the input (or each part between NULs)
// is one argument after the program's name. The run happens in a folder of its own holding two
// key scripts, `keys` (a good one) and `bad`; a '/' in a word becomes '_', so that --keys reads
// nothing else and every output names a file in the folder, and standard input is empty. The
// parser must give the options of a run, options marked done (only after --help or --version), or
// a refusal in one line of printable characters: status 2, or 1 for an output that cannot be
// written. A run's options hold together: a known adapter, a scale of at most 32, the right
// backend, no file named twice, and for a headless run the keys of its script.
#include "session/options.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "session/keyscript.h"
#include "tests/fuzz/check.h"

namespace {

namespace fs = std::filesystem;

const char kGoodScript[] = "\"120\" Enter \"250\" Enter S-Left*3 !Space@500 0x011B\n";
const char kBadScript[] = "Enter Foo\n";

fs::path& folder() {
    static fs::path dir;
    return dir;
}

void remove_folder() {
    std::error_code ec;
    fs::remove_all(folder(), ec);
}

void write_file(const char* name, const char* text) {
    std::FILE* f = std::fopen(name, "wb");
    FUZZ_CHECK(f != nullptr, name);
    std::fputs(text, f);
    std::fclose(f);
}

bool same_keys(const std::vector<session::ScriptKey>& a, const std::vector<session::ScriptKey>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].shift != b[i].shift || a[i].busy != b[i].busy ||
            a[i].after_ms != b[i].after_ms)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = (fs::temp_directory_path() / "options_fuzz_XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(tmpl.data()) != nullptr, tmpl);
    folder() = tmpl;
    std::atexit(remove_folder);
    FUZZ_CHECK(::chdir(tmpl.c_str()) == 0, tmpl);
    write_file("keys", kGoodScript);
    write_file("bad", kBadScript);
    FUZZ_CHECK(std::freopen("/dev/null", "rb", stdin) != nullptr, "stdin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"qorin3"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {  // no argument holds a NUL
            words.push_back(word);
            word.clear();
        } else {
            word += c == '/' ? '_' : c;
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const auto parsed =
        session::parse_options(static_cast<int>(words.size()), argv.data(), "qorin3", "1.0.0");
    if (!parsed) {
        const plat::Refusal& r = parsed.refusal();
        // 2 for what is not taken; 1 for an output that cannot be written (a folder).
        FUZZ_CHECK(r.status == 2 || (r.status == 1 && r.line.starts_with("cannot write ")),
                   std::to_string(r.status) + ": " + r.line);
        FUZZ_CHECK(!r.line.empty(), "a refusal without its line");
        for (const char c : r.line)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                       "a control byte in the line: " + plat::shown(r.line));
        return 0;
    }
    const session::Options& o = *parsed;
    if (o.done) {
        // CLI11 takes "--help=" and "--help=true" for the bare flag.
        bool asked = false;
        for (const std::string& w : words)
            for (const std::string flag : {"--help", "--version"})
                asked = asked || w == flag || w.starts_with(flag + "=");
        FUZZ_CHECK(asked, "done without --help or --version");
        return 0;
    }
    if (o.stats) {
        // The history shown, no run: nothing of a run taken with it.
        bool asked = false;
        for (const std::string& w : words)
            asked = asked || w == "--stats" || w.starts_with("--stats=");
        FUZZ_CHECK(asked, "the history shown without --stats");
        FUZZ_CHECK(o.keys_path.empty() && o.trace_path.empty() && o.record_path.empty() &&
                       o.computer.empty() && o.keys.size() == 0,
                   "a run's options with --stats");
        FUZZ_CHECK(o.history_path != "-", "the history on standard output");
        return 0;
    }
    FUZZ_CHECK(!o.json, "--json without --stats");
    // No two files of the run are one: the outputs apart from each other and the script.
    std::vector<std::string> files;
    for (const std::string* p :
         {&o.keys_path, &o.trace_path, &o.screenshot_path, &o.text_screen_path, &o.history_path})
        if (!p->empty() && *p != "-") files.push_back(*p);
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            FUZZ_CHECK(files[i] != files[j], "one file twice: " + files[i]);
    FUZZ_CHECK(plat::find_adapter(o.adapter) != nullptr, "adapter '" + o.adapter + "'");
    FUZZ_CHECK(o.backend.scale >= 0 && o.backend.scale <= session::kMaxScale,
               std::to_string(o.backend.scale));
    FUZZ_CHECK(o.backend.title == "qorin3", o.backend.title);
    if (o.backend.name == "headless") {
        FUZZ_CHECK(!o.backend.fullscreen && !o.backend.mute && o.backend.scale == 0,
                   "a window option in a headless run");
        FUZZ_CHECK(o.keys_path != "bad", "a bad key script taken");
        std::vector<session::ScriptKey> want;  // standard input is empty
        if (o.keys_path == "keys")
            want = *session::parse_keyscript(kGoodScript);
        else
            FUZZ_CHECK(o.keys_path == "-", "keys from '" + o.keys_path + "'");
        std::vector<session::ScriptKey> got;
        for (auto r = o.keys.reader(); !r.done(); r.pop()) got.push_back(r.peek());
        FUZZ_CHECK(same_keys(got, want), "keys of '" + o.keys_path + "'");
    } else {
        FUZZ_CHECK(o.backend.name == "window", o.backend.name);
        FUZZ_CHECK(o.keys_path.empty() && o.keys.size() == 0, "keys in a window run");
    }
    return 0;
}
