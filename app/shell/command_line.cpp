/*
 * Sorts the arguments in one pass into a request: to run, with the program's own options kept
 * apart from Qt's, to show the help or the version, or a refusal with its reason.
 * answerCommandLine() then prints what needs no window and gives the exit status, or nothing when
 * the program is to run. QtCommandLine turns a list of strings into the argc and argv that Qt
 * takes.
 */
#include "app/shell/command_line.h"

#include <algorithm>
#include <cstddef>

namespace {

const CommandLineOption* ownOption(const CommandLineProgram& program, const std::string& argument) {
    const auto found =
        std::find_if(program.ownOptions.begin(), program.ownOptions.end(),
                     [&argument](const CommandLineOption& option) { return option.name == argument; });
    // The pointer leads into program.ownOptions, so it holds only while that list lives unchanged.
    return found == program.ownOptions.end() ? nullptr : &*found;
}

CommandLineRequest refused(std::string why) {
    CommandLineRequest request;
    request.kind = CommandLineRequest::Kind::Refused;
    request.refusal = std::move(why);
    return request;
}

std::string quoted(const std::string& argument) {
    return "« " + argument + " »";
}

std::string usageLine(const CommandLineProgram& program) {
    std::string line = "Utilisation : " + program.name;
    for (const CommandLineOption& option : program.ownOptions) {
        line += " [" + option.name + (option.valueName.empty() ? "" : " " + option.valueName) + "]";
    }
    return line + " [-h | --help] [-v | --version]";
}

} // namespace

CommandLineRequest readCommandLine(const CommandLineProgram& program,
                                   std::span<const std::string> arguments) {
    CommandLineRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Reading stops here, so what was read before still counts: an unknown option ahead of
        // --help is refused and the help is not shown.
        if (argument == "-h" || argument == "--help") {
            request.kind = CommandLineRequest::Kind::Help;
            return request;
        }
        if (argument == "-v" || argument == "--version") {
            request.kind = CommandLineRequest::Kind::Version;
            return request;
        }
        // Only the presence of a next argument counts, not its look: after an option that takes a
        // value, even --help is taken as that value.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "-session") {
            if (!hasValue) {
                return refused("il manque l'identifiant de session après « -session »");
            }
            // The increment steps over the identifier, which the loop would otherwise read as an
            // argument of its own and refuse.
            request.qtArguments.insert(request.qtArguments.end(), {argument, arguments[++i]});
            continue;
        }
        const CommandLineOption* option = ownOption(program, argument);
        if (!option) {
            return refused(argument.starts_with('-') ? "option inconnue " + quoted(argument)
                                                     : "argument en trop " + quoted(argument));
        }
        if (std::find(request.ownArguments.begin(), request.ownArguments.end(), argument) !=
            request.ownArguments.end()) {
            return refused("option donnée deux fois " + quoted(argument));
        }
        request.ownArguments.push_back(argument);
        if (!option->valueName.empty()) {
            if (!hasValue) {
                return refused("il manque " + option->valueName + " après " + quoted(argument));
            }
            request.ownArguments.push_back(arguments[++i]);
        }
    }
    return request;
}

void printHelp(const CommandLineProgram& program, std::ostream& out) {
    out << usageLine(program) << '\n' << program.description << "\n\n";
    std::vector<std::pair<std::string, std::string>> lines;
    for (const CommandLineOption& option : program.ownOptions) {
        lines.emplace_back(option.name + (option.valueName.empty() ? "" : " " + option.valueName),
                           option.help);
    }
    lines.emplace_back("-h, --help", "affiche cette aide et quitte");
    lines.emplace_back("-v, --version", "affiche la version et quitte");
    std::size_t width = 0;
    for (const auto& [left, help] : lines) {
        width = std::max(width, left.size());
    }
    for (const auto& [left, help] : lines) {
        // Pads to the widest left part plus two spaces: with a width of 13, "-h, --help" (10) gets
        // 5. width is the maximum, so the subtraction cannot wrap below zero.
        out << "  " << left << std::string(width - left.size() + 2, ' ') << help << '\n';
    }
}

std::optional<int> answerCommandLine(const CommandLineProgram& program, const CommandLineRequest& request,
                                     const std::string& version, std::ostream& out, std::ostream& errors) {
    switch (request.kind) {
    case CommandLineRequest::Kind::Run:
        return std::nullopt;
    case CommandLineRequest::Kind::Help:
        printHelp(program, out);
        return 0;
    case CommandLineRequest::Kind::Version:
        out << program.name << ", version " << version << '\n';
        return 0;
    case CommandLineRequest::Kind::Refused:
        errors << program.name << " : " << request.refusal << '\n'
               << usageLine(program) << '\n'
               << "« " << program.name << " --help » en dit plus.\n";
        return 2;
    }
    // Reached only by a kind outside the enumeration; the switch answers each named one.
    return 2;
}

QtCommandLine::QtCommandLine(const char* programPath, const std::vector<std::string>& arguments)
    : strings_{std::string(programPath)} {
    strings_.insert(strings_.end(), arguments.begin(), arguments.end());
    for (std::string& string : strings_) {
        // Taken only once strings_ is complete: a vector that grows moves its strings, and a short
        // string may keep its characters inside itself, so earlier pointers would dangle.
        pointers_.push_back(string.data());
    }
    // Counted from the strings, without the closing null: two arguments give an argc of 3 and four
    // pointers, so argv[argc] is null as C programs expect.
    argc_ = static_cast<int>(strings_.size());
    pointers_.push_back(nullptr);
}
