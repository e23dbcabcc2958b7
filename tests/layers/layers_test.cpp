// The layers of src/: each folder may include only the folders its row of the table names
// (and its own files). A quoted include that reaches any other folder, a Qt header of a module
// the folder may not use, or an engine's C API outside the engine fails the test, naming the
// file, the line and the include.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum QtUse { Core, Gui, Widgets };

struct Layer {
    std::string folder;             // under src/
    std::vector<std::string> uses;  // folders under src/ it may include
    QtUse qt;                       // the highest Qt module it may use
    std::vector<std::string> cApis; // engine C headers it may include
};

const std::vector<std::string> kPlatform = {"platform/engine", "platform/dataset", "platform/ui",
                                            "platform/report", "platform/statement_text"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bottom-up. The engine's top (the neutral interface) builds either engine, so it may name
// their folders; outside the engine only the top is visible.
const std::vector<Layer>& layers() {
    static const std::vector<Layer> table = {
        {"platform/engine/dialect", {"platform/engine"}, Core, {}},
        {"platform/engine/sqlite",
         {"platform/engine", "platform/engine/dialect"},
         Core,
         {"sqlite3.h"}},
        {"platform/engine/postgres",
         {"platform/engine", "platform/engine/dialect"},
         Core,
         {"libpq-fe.h"}},
        {"platform/engine",
         {"platform/engine/dialect", "platform/engine/sqlite", "platform/engine/postgres"},
         Core,
         {"sqlite3.h"}},
        {"platform/statement_text", {}, Core, {}},
        {"platform/command_line", {}, Core, {}},
        {"platform/dataset", {"platform/engine"}, Core, {}},
        {"platform/ui", {"platform/engine", "platform/dataset"}, Widgets, {}},
        {"platform/report", {"platform/engine", "platform/dataset", "platform/ui"}, Widgets, {}},
        {"session", kPlatform, Widgets, {}},
        {"search", with(kPlatform, {"session"}), Widgets, {}},
        {"forms", with(kPlatform, {"session", "search"}), Widgets, {}},
        {"errors", with(kPlatform, {"session", "search", "forms"}), Widgets, {}},
        {"tax/rules",
         {"platform/engine", "platform/dataset", "platform/statement_text", "session"},
         Gui,
         {}},
        {"tax/screen",
         with(kPlatform, {"session", "search", "forms", "errors", "tax/rules"}),
         Widgets,
         {}},
        {"module",
         with(kPlatform, {"session", "search", "forms", "errors", "tax/rules", "tax/screen"}),
         Widgets,
         {}},
    };
    return table;
}

const std::set<std::string> kEngineCApis = {"sqlite3.h", "libpq-fe.h"};

fs::path sourceDir() {
    const char* dir = std::getenv("VORNA_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(VORNA_SOURCE_DIR_DEFAULT);
}

// The header names of one Qt module (QtGui, QtWidgets, ...), read from its include folder.
std::set<std::string> qtHeaders(const std::string& module) {
    std::set<std::string> names;
    const fs::path dir = fs::path(VORNA_QT_HEADERS) / module;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
    return names;
}

// The layer whose folder holds `folder` (the longest folder of the table that is a prefix).
const Layer* layerOf(const std::string& folder) {
    const Layer* best = nullptr;
    for (const auto& layer : layers()) {
        const auto& f = layer.folder;
        if ((folder == f || folder.rfind(f + "/", 0) == 0) &&
            (!best || f.size() > best->folder.size()))
            best = &layer;
    }
    return best;
}

struct Include {
    int line;
    bool quoted;
    std::string path;
};

std::vector<Include> includesOf(const fs::path& file) {
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (std::regex_search(text, m, directive))
            found.push_back({line, m[1] == "\"", m[2]});
    }
    return found;
}

// Every offending include of the tree under `src`, one line each.
std::vector<std::string> violations(const fs::path& src) {
    const std::set<std::string> gui = qtHeaders("QtGui");
    const std::set<std::string> widgets = [] {
        auto names = qtHeaders("QtWidgets");
        names.merge(qtHeaders("QtPrintSupport"));
        return names;
    }();
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const std::string file = fs::relative(entry.path(), src).generic_string();
        const std::string folder = fs::path(file).parent_path().generic_string();
        const Layer* layer = layerOf(folder);
        if (!layer) {
            found.push_back(file + ": its folder is in no layer of the table");
            continue;
        }
        for (const auto& inc : includesOf(entry.path())) {
            const std::string where = file + ":" + std::to_string(inc.line) + ": " + inc.path;
            if (inc.quoted) {
                if (inc.path.find('/') == std::string::npos)
                    continue; // a file of its own folder
                const std::string target = fs::path(inc.path).parent_path().generic_string();
                const Layer* reached = layerOf(target);
                const bool own = reached == layer;
                const bool allowed = reached && std::find(layer->uses.begin(), layer->uses.end(),
                                                          reached->folder) != layer->uses.end();
                if (!own && !allowed)
                    found.push_back(where + " (" + layer->folder + " may not use " +
                                    (reached ? reached->folder : target) + ")");
                continue;
            }
            const std::string name = fs::path(inc.path).filename().string();
            if (kEngineCApis.count(inc.path) &&
                std::find(layer->cApis.begin(), layer->cApis.end(), inc.path) == layer->cApis.end())
                found.push_back(where + " (an engine's C API outside its engine)");
            else if (layer->qt < Widgets && name.rfind('Q', 0) == 0 && widgets.count(name))
                found.push_back(where + " (" + layer->folder + " may not use Qt Widgets)");
            else if (layer->qt < Gui && name.rfind('Q', 0) == 0 && gui.count(name))
                found.push_back(where + " (" + layer->folder + " may not use Qt Gui)");
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += "  " + l + "\n";
    return text;
}

} // namespace

TEST(Layers, KnowsTheQtModules) {
    // Without the header lists the Qt rows below could not fail.
    EXPECT_TRUE(qtHeaders("QtWidgets").count("QWidget"));
    EXPECT_TRUE(qtHeaders("QtGui").count("QColor"));
    EXPECT_FALSE(qtHeaders("QtGui").count("QString"));
}

// A small tree with one include of each kind the table forbids, and allowed ones beside them.
TEST(Layers, NamesEachIncludeThatRunsBackUp) {
    const fs::path src = fs::temp_directory_path() / ("vorna-layers-" + std::to_string(::getpid()));
    fs::remove_all(src);
    const auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((src / file).parent_path());
        std::ofstream(src / file) << text;
    };
    write("platform/dataset/query.h", "#include \"platform/engine/connection.h\"\n"
                                      "#include \"tax/rules/rule_checks.h\"\n");
    write("platform/dataset/query.cpp", "#include \"query.h\"\n"
                                        "#include \"platform/engine/sqlite/session.h\"\n");
    write("tax/rules/rule_checks.cpp",
          "#include <QString>\n#include <QColor>\n"
          "  #  include <QWidget>\n#include \"tax/screen/wait_panel.h\"\n");
    write("session/data_module.cpp", "#include <sqlite3.h>\n#include \"platform/ui/messages.h\"\n");
    write("stray/file.cpp", "#include <QString>\n");
    const auto found = violations(src);
    fs::remove_all(src);
    EXPECT_EQ(found, (std::vector<std::string>{
                         "platform/dataset/query.cpp:2: platform/engine/sqlite/session.h "
                         "(platform/dataset may not use platform/engine/sqlite)",
                         "platform/dataset/query.h:2: tax/rules/rule_checks.h "
                         "(platform/dataset may not use tax/rules)",
                         "session/data_module.cpp:1: sqlite3.h (an engine's C API outside its "
                         "engine)",
                         "stray/file.cpp: its folder is in no layer of the table",
                         "tax/rules/rule_checks.cpp:3: QWidget (tax/rules may not use Qt Widgets)",
                         "tax/rules/rule_checks.cpp:4: tax/screen/wait_panel.h (tax/rules may not "
                         "use tax/screen)",
                     }));
}

TEST(Layers, NoIncludeReachesALayerItMayNot) {
    const auto found = violations(sourceDir() / "src");
    EXPECT_TRUE(found.empty()) << "Includes that break the layers:\n" << joined(found);
}
