#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/option_values.h"
#include "app/run_mode.h"

// The command line's options, declared through CLI11 but checked here, so that every complaint
// is in the program's own words ("--scale needs a whole number 1..16, got 'abc'", "unknown
// option '--bogus'; texspin --help lists the options"). Declare each option with one of the
// add* functions below, with the modes it applies to, then parse with parseOptionTable.
struct OptionTable {
    explicit OptionTable(const std::string& description) : app(description, "texspin") {}

    struct Entry {
        std::string name;  // "--scale"
        std::string needs; // "a whole number 1..16"
        std::string text;  // the value as given, filled in by CLI11
        // Takes the value; false when it is not what the option needs.
        std::function<bool(const std::string&)> take;
    };

    CLI::App app;
    std::deque<Entry> entries; // a deque: CLI11 keeps a reference to each entry's text
    std::vector<std::pair<std::string, ModeSet>>
        modes; // every option, with the modes it applies to
};

// An option with a value that take checks and stores, and needs describes ("three whole
// numbers 0..360 as X,Y,Z"). take is called once, after the whole line has been read, and only
// when the option is given.
CLI::Option* addValueOption(OptionTable& table, const std::string& name, ModeSet modes,
                            const std::string& needs, std::function<bool(const std::string&)> take,
                            const std::string& description, const std::string& typeName);

// An option with any text but the empty one as its value, needs saying what it names ("a file
// name").
CLI::Option* addTextOption(OptionTable& table, const std::string& name, ModeSet modes,
                           std::string& target, const std::string& description,
                           const std::string& typeName, const std::string& needs = "a file name");

// An option without a value.
CLI::Option* addFlagOption(OptionTable& table, const std::string& name, ModeSet modes, bool& target,
                           const std::string& description);

namespace option_detail {
template <typename T> void assignWhole(T& target, uint64_t value) {
    target = static_cast<T>(value);
}
template <typename T> void assignWhole(std::optional<T>& target, uint64_t value) {
    target = static_cast<T>(value);
}
} // namespace option_detail

// An option with a whole number min..max as its value, stored into target (an integer, or an
// std::optional of one, able to hold max). The help shows the range after the description.
template <typename T>
CLI::Option* addWholeOption(OptionTable& table, const std::string& name, ModeSet modes, T& target,
                            uint64_t min, uint64_t max, const std::string& description,
                            const std::string& typeName = "N") {
    return addValueOption(
        table, name, modes, wholeNumberNeeds(min, max),
        [&target, min, max](const std::string& text) {
            const std::optional<uint64_t> value = parseWholeNumber(text, min, max);
            if (value) option_detail::assignWhole(target, *value);
            return value.has_value();
        },
        description + " [" + std::to_string(min) + ".." + std::to_string(max) + "]", typeName);
}

// "one of sharp, nearest, integer".
std::string choiceNeeds(const std::vector<std::string>& names);

// The names of an enum's values, as its table (an array of name and value pairs) spells them.
template <typename T, typename Names>
std::vector<std::pair<std::string, T>> choicesNamed(const Names& names) {
    std::vector<std::pair<std::string, T>> choices;
    for (const auto& [name, value] : names) choices.emplace_back(std::string(name), T(value));
    return choices;
}

// An option whose value is one of the names of choices (exactly as written); the value of the
// one given is stored into target. For an option whose value may be left out
// (--terminal[=MODE]), call ->expected(0, 1) on the result and name the bare form's choice "";
// the complaint then lists only the other names.
template <typename T>
CLI::Option* addChoiceOption(OptionTable& table, const std::string& name, ModeSet modes, T& target,
                             std::vector<std::pair<std::string, T>> choices,
                             const std::string& description, const std::string& typeName = "NAME") {
    std::vector<std::string> names;
    for (const auto& choice : choices) names.push_back(choice.first);
    return addValueOption(
        table, name, modes, choiceNeeds(names),
        [&target, choices = std::move(choices)](const std::string& text) {
            for (const auto& [choiceName, value] : choices) {
                if (choiceName != text) continue;
                target = value;
                return true;
            }
            return false;
        },
        description, typeName);
}

enum class OptionsRead {
    ok,   // every option given was taken
    help, // --help or -h: nothing else was looked at
    bad,  // error holds the one line to show, without "texspin: "
};

OptionsRead parseOptionTable(OptionTable& table, int argc, const char* const* argv,
                             std::string& error);

// Whether the option was on the command line.
bool optionGiven(const OptionTable& table, const std::string& name);

// The line (without "texspin: ") for the first option given that does not apply to mode:
// "--scale does not apply to --headless, only to the window"; empty when every one does.
std::string optionOutsideMode(const OptionTable& table, RunMode mode);
