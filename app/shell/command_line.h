#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// The programs' command line, read before Qt starts, so that the help, the version and a refused
// argument need no display. Every program takes -h/--help and -v/--version, and -session ID,
// which a session manager gives the program it starts again at the next log-on and which goes
// on to Qt; a program may have options of its own.

// An option of the program's own: its name ("--script") and, for one that takes a value, the
// value's name in the help ("FICHIER"); the help's line for it.
struct CommandLineOption {
    std::string name;
    std::string valueName;
    std::string help;
};

// A program as its help presents it.
struct CommandLineProgram {
    std::string name;        // "fairezr"
    std::string description; // one line, French
    std::vector<CommandLineOption> ownOptions;
};

struct CommandLineRequest {
    enum class Kind { Run, Help, Version, Refused };
    Kind kind = Kind::Run;
    // For Run: the program's own options with their values, in the order given.
    std::vector<std::string> ownArguments;
    // For Run: what goes on to Qt.
    std::vector<std::string> qtArguments;
    // For Refused: why, in French ("option inconnue « --x »").
    std::string refusal;
};

// What `arguments` (those after the program's name) ask of `program`. The first -h/--help or
// -v/--version wins over what follows it; an unknown option, an option without its value, an
// own option given twice and any other argument are refused.
CommandLineRequest readCommandLine(const CommandLineProgram& program, std::span<const std::string> arguments);

// The help, on `out`: the usage line, the description and every option, in French.
void printHelp(const CommandLineProgram& program, std::ostream& out);

// Answers what needs no window: the help or the version on `out` (exit status 0), a refusal
// with the usage on `errors` (exit status 2). Nothing, and nothing printed, for Run.
std::optional<int> answerCommandLine(const CommandLineProgram& program, const CommandLineRequest& request,
                                     const std::string& version, std::ostream& out, std::ostream& errors);

// The argc and argv that Qt's application object takes: the program's path, then `arguments`.
// Qt may take arguments out of them; they must outlive the application object.
class QtCommandLine {
public:
    QtCommandLine(const char* programPath, const std::vector<std::string>& arguments);
    QtCommandLine(const QtCommandLine&) = delete;
    QtCommandLine& operator=(const QtCommandLine&) = delete;

    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
    int argc_;
};
