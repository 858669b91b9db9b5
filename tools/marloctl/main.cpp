// marloctl: the command-line face of the configurator's core, for people and for scripts.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "hid/HidInterface.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/ProgramVersion.h"

namespace marloctl {

int Usage(std::string_view message) {
    std::fprintf(stderr, "usage: marloctl [--debug] [--hid-root DIR] %.*s\n",
                 static_cast<int>(message.size()), message.data());
    return kUsageError;
}

int Wrong(std::string_view problem, std::string_view usage) {
    std::fprintf(stderr, "marloctl: %.*s\n", static_cast<int>(problem.size()), problem.data());
    return Usage(usage);
}

std::string Takes(std::string_view name, std::string_view value, std::string_view what) {
    std::string text(name);
    if (!value.empty()) {
        text.append(" ").append(value);
    }
    return text.append(": ").append(what);
}

namespace {

// Every command: its name, its form, what it does, and whether it is a tool for developers and
// other programs rather than for people.
struct CommandHelp {
    const char* name;
    const char* form;
    const char* what;
    bool developer;
};

constexpr CommandHelp kCommands[] = {
    {"devices", "devices", "the supported devices present: a header, then one line each", false},
    {"keyboard",
     "keyboard show|modes|functions|assign POS FUNCTION|default POS|apply|lighting [OPTIONS]|"
     "set NAME VALUE",
     "the first cable keyboard, driven as its page does; lighting takes --mode NAME|N,\n"
     "--brightness 0-4, --speed 0-4, --direction N, --multicolor 0|1, --color R,G,B,\n"
     "--custom-group N; set takes polling-rate 0-3, repeat 0-255, repeat-delay 0-3,\n"
     "key6, wflag and win-lock 0|1",
     false},
    {"headset",
     "headset show|set NAME VALUE|eq save NAME|eq delete NAME|eq select NAME|"
     "lighting --color R,G,B [--level L]",
     "the first headset's audio settings, custom equaliser presets and lights", false},
    {"profile",
     "profile --device keyboard|mouse|mousepad|headset list|new|copy|rename NAME|delete|"
     "select INDEX|reset|import FILE|export FILE",
     "a device kind's profiles", false},
    {"macro",
     "macro --device keyboard|mouse|mousepad|headset list|new|rename ROW NAME|delete ROW|"
     "export ROW FILE|import FILE|show ROW",
     "a device kind's macros", false},
    {"language", "language list|set ID",
     "the program's languages (INDEX ID NAME, * on the current one), or the one to show;\n"
     "a running program changes at once",
     false},
    {"update", "update check",
     "asks the update service about the program and the connected devices\n"
     "(NAME LOCAL REMOTE STATUS per item, then status N)",
     false},
    {"watch", "watch [--seconds S]",
     "devices as they come and go, until S seconds passed or interrupted", false},
    {"paths", "paths", "the folders the program uses", false},
    {"hid", "hid list", "every HID interface path and its identity", true},
    {"raw", "raw PATH [--receiver] [--mode N] [--block-size N] OP [ARGS]",
     "one command-channel operation on an interface", true},
    {"post", "post NAME WPARAM LPARAM [--window TITLE]",
     "a registered message to a window of the running program", true},
    {"copydata", "copydata KIND FILE [--window TITLE]",
     "a copy-data block to a window of the running program", true},
    {"listen", "listen TITLE [--class CLASS] [--seconds S]",
     "a window for the running program to send to; prints what it gets", true},
    {"skin", "skin tree FILE", "a skin layout built and printed as a tree", true},
};

const CommandHelp* HelpOf(std::string_view command) {
    for (const CommandHelp& help : kCommands) {
        if (command == help.name) {
            return &help;
        }
    }
    return nullptr;
}

void PrintWhat(std::FILE* out, const CommandHelp& help) {
    std::string_view what = help.what;
    while (!what.empty()) {
        const size_t end = what.find('\n');
        const std::string_view line = what.substr(0, end);
        std::fprintf(out, "      %.*s\n", static_cast<int>(line.size()), line.data());
        what = end == std::string_view::npos ? std::string_view() : what.substr(end + 1);
    }
}

void PrintCommand(std::FILE* out, const CommandHelp& help) {
    std::fprintf(out, "  %s\n", help.form);
    PrintWhat(out, help);
}

// COMMAND --help: its form and what it does.
int CommandHelpText(const CommandHelp& help) {
    std::printf("usage: marloctl [--debug] [--hid-root DIR] %s\n", help.form);
    PrintWhat(stdout, help);
    return kOk;
}

void PrintHelp(std::FILE* out) {
    std::fputs(
        "usage: marloctl [--debug] [--hid-root DIR] COMMAND [ARGS]\n"
        "       marloctl --help | --version | help COMMAND | COMMAND --help\n"
        "commands:\n",
        out);
    for (bool developer : {false, true}) {
        if (developer) {
            std::fputs("developer commands (for other programs and for testing):\n", out);
        }
        for (const CommandHelp& help : kCommands) {
            if (help.developer == developer) {
                PrintCommand(out, help);
            }
        }
    }
    std::fputs("exit status: 0 done, 1 refused or no device, 2 usage error\n", out);
}

bool IsHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "help";
}

int PathsCommand() {
    using marlo::platform::Paths;
    std::printf("resources %s\n", Paths::ResourceDir().c_str());
    std::printf("data %s\n", Paths::ProductFolder().c_str());
    std::printf("config %s\n", Paths::ConfigFolder().c_str());
    return kOk;
}

// Commands that may write the user's files (profiles, lists, the registry): they check the
// folders' owner first.
bool MayWrite(std::string_view command, Args rest) {
    const std::string_view verb = rest.empty() ? std::string_view() : rest[0];
    return (command == "keyboard" && verb != "functions" && verb != "modes") ||
           command == "headset" || (command == "language" && verb == "set");
}

}  // namespace

bool UserFoldersUsable() {
    if (const auto problem = marlo::platform::Paths::CheckUserFolders()) {
        std::fprintf(stderr, "marloctl: %s\n", problem->c_str());
        return false;
    }
    return true;
}

}  // namespace marloctl

int main(int argc, char** argv) {
    using namespace marloctl;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    size_t i = 0;
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        if (args[i] == "--debug") {
            marlo::platform::DebugOutput::SetStderrEnabled(true);
        } else if (args[i] == "--hid-root" && i + 1 < args.size()) {
            marlo::hid::HidInterface::SetDefaultRoot(std::string(args[++i]));
        } else if (IsHelp(args[i])) {
            PrintHelp(stdout);
            return kOk;
        } else if (args[i] == "--version") {
            std::printf("marloctl %s\n", marlo::platform::ProgramVersion().c_str());
            return kOk;
        } else {
            std::fprintf(stderr, "marloctl: unknown option %.*s\n",
                         static_cast<int>(args[i].size()), args[i].data());
            PrintHelp(stderr);
            return kUsageError;
        }
    }
    if (i == args.size()) {
        PrintHelp(stderr);
        return kUsageError;
    }
    if (args[i] == "help") {  // help, or help COMMAND
        const CommandHelp* help = i + 1 < args.size() ? HelpOf(args[i + 1]) : nullptr;
        if (help == nullptr) {
            PrintHelp(stdout);
            return kOk;
        }
        return CommandHelpText(*help);
    }
    // COMMAND --help (or -h, or help first), at any depth: that command's help, and nothing done.
    if (const CommandHelp* help = HelpOf(args[i])) {
        for (size_t a = i + 1; a < args.size(); ++a) {
            if (args[a] == "--help" || args[a] == "-h" || (a == i + 1 && args[a] == "help")) {
                return CommandHelpText(*help);
            }
            if (args[a] == "--version") {
                std::printf("marloctl %s\n", marlo::platform::ProgramVersion().c_str());
                return kOk;
            }
        }
    }
    const std::string_view command = args[i];
    const Args rest(args.data() + i + 1, args.size() - i - 1);
    if (MayWrite(command, rest) && !UserFoldersUsable()) {
        return kRefused;
    }
    if (command == "hid") {
        return HidCommand(rest);
    }
    if (command == "watch") {
        return WatchCommand(rest);
    }
    if (command == "devices") {
        return DevicesCommand(rest);
    }
    if (command == "profile") {
        return ProfileCommand(rest);
    }
    if (command == "macro") {
        return MacroCommand(rest);
    }
    if (command == "listen") {
        return ListenCommand(rest);
    }
    if (command == "post") {
        return PostCommand(rest);
    }
    if (command == "copydata") {
        return CopyDataCommand(rest);
    }
    if (command == "skin") {
        return SkinCommand(rest);
    }
    if (command == "keyboard") {
        return KeyboardCommand(rest);
    }
    if (command == "headset") {
        return HeadsetCommand(rest);
    }
    if (command == "language") {
        return LanguageCommand(rest);
    }
    if (command == "update") {
        return UpdateCommand(rest);
    }
    if (command == "raw") {
        return RawCommand(rest);
    }
    if (command == "paths" && rest.empty()) {
        return PathsCommand();
    }
    std::fprintf(stderr, "marloctl: unknown command %.*s\n", static_cast<int>(command.size()),
                 command.data());
    PrintHelp(stderr);
    return kUsageError;
}
