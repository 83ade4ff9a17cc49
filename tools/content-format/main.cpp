// format_content [--check] PATH...: lays out the JSON files given (folders: every *.json below
// them) in the content layout (ContentFormat.h). With --check nothing is written; each file not
// in the layout is named and the exit code is 1. Exit code 2: a file is not valid JSON or
// cannot be read or written.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content-format/ContentFormat.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    bool check = false;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << "usage: format_content [--check] FILE_OR_FOLDER...\n";
            return 0;
        } else if (fs::is_directory(arg)) {
            std::vector<fs::path> found;
            for (auto& e : fs::recursive_directory_iterator(arg))
                if (e.is_regular_file() && e.path().extension() == ".json") found.push_back(e.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(arg)) {
            files.emplace_back(arg);
        } else {
            std::cerr << arg << ": no such file or folder\n";
            return 2;
        }
    }
    if (files.empty()) {
        std::cerr << "usage: format_content [--check] FILE_OR_FOLDER...\n";
        return 2;
    }
    int status = 0;
    int off = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            std::cerr << file.string() << ": cannot read the file\n";
            status = 2;
            continue;
        }
        std::string formatted;
        try {
            formatted = triad::tools::FormatContent(text.str());
        } catch (const triad::tools::FormatError& e) {
            std::cerr << file.string() << ": " << e.what() << "\n";
            status = 2;
            continue;
        }
        if (formatted == text.str()) continue;
        ++off;
        if (check) {
            std::cerr << file.string() << ": not in the content layout (run tools/format-content)\n";
            status = std::max(status, 1);
            continue;
        }
        // Written beside and renamed over, so an interrupted run leaves the old file whole.
        fs::path tmp = file;
        tmp += ".format-tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << formatted;
            if (!out.flush()) {
                std::cerr << tmp.string() << ": cannot write the file\n";
                fs::remove(tmp);
                status = 2;
                continue;
            }
        }
        std::error_code ec;
        fs::rename(tmp, file, ec);
        if (ec) {
            std::cerr << file.string() << ": cannot replace the file: " << ec.message() << "\n";
            fs::remove(tmp, ec);
            status = 2;
            continue;
        }
        std::cout << "formatted " << file.string() << "\n";
    }
    if (check && status == 0) std::cout << files.size() << " files in the content layout\n";
    return status;
}
