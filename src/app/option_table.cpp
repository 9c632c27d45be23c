/*
 * Turns a command line into checked option values, with CLI11 splitting the words and this code
 * judging them and wording the complaints. The add functions register an option with CLI11 and
 * note its modes; one with a value also gets an entry holding its raw text and its check.
 * parseOptionTable first looks for options left without a value, then lets CLI11 parse, then runs
 * the check of each entry given. optionOutsideMode reads CLI11's counts, so it is of use only
 * after that parse.
 */
#include "app/option_table.h"

#include <algorithm>
#include <cstddef>

namespace {

// Null for a flag as well as for an unknown name, since flags get no entry.
const OptionTable::Entry* entryNamed(const OptionTable& table, const std::string& name) {
    for (const OptionTable::Entry& entry : table.entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

// How often name is on the command line, alone or as name=VALUE.
int timesGiven(const std::string& name, int argc, const char* const* argv) {
    int times = 0;
    // Starts at 1 to pass over the program's name. The "=" in the prefix test keeps --frames from
    // counting as --frame.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == name || arg.rfind(name + "=", 0) == 0) ++times;
    }
    return times;
}

// CLI11 reports a value missing at the end of the line, or an option given twice, as an
// ArgumentMismatch that names the option first ("--fps: ..."); say which in our words.
std::string mismatchMessage(const OptionTable& table, const std::string& what, int argc,
                            const char* const* argv) {
    // Without a colon find gives npos, and the whole message is taken as the name.
    const std::string name = what.substr(0, what.find(':'));
    // Tested before the missing value: a repeated option has an entry too, and would otherwise be
    // told that it got nothing.
    if (timesGiven(name, argc, argv) > 1) return name + " is given more than once";
    if (const OptionTable::Entry* entry = entryNamed(table, name))
        return name + " needs " + entry->needs + ", got nothing";
    return "bad option " + name + "; texspin --help lists the options";
}

// A leading dash decides between the two wordings; the empty test comes first because front()
// needs a character.
std::string extraMessage(const std::string& extra) {
    if (!extra.empty() && extra.front() == '-')
        return "unknown option '" + extra + "'; texspin --help lists the options";
    return "unexpected argument '" + extra + "'; texspin --help lists the options";
}

// CLI11 takes whatever follows an option as its value, even another option: "--frame --output
// f.png" would end up complaining about f.png. Name the option left without its value instead.
bool optionWithoutValue(const OptionTable& table, int argc, const char* const* argv,
                        std::string& error) {
    // Stops one short of the end: a last option has no follower, and its missing value is left to
    // CLI11's ArgumentMismatch.
    for (int i = 1; i + 1 < argc; ++i) {
        const OptionTable::Entry* entry = entryNamed(table, argv[i]);
        // An argument written --name=VALUE matches no entry, so it is passed over here. So is an
        // option whose value may be left out, such as --terminal.
        if (!entry || table.app.get_option(entry->name)->get_expected_min() == 0) continue;
        const std::string next = argv[i + 1];
        const std::string nextName = next.substr(0, next.find('='));
        // Only a registered option counts as a missing value; other text starting with dashes
        // stays a value. With "--frame --output=f.png" the name is cut to --output, which is
        // registered, so --frame is reported with "--output=f.png" as what it got.
        if (nextName.rfind("--", 0) != 0 || !table.app.get_option_no_throw(nextName)) continue;
        error = badValueMessage(entry->name, entry->needs, next);
        return true;
    }
    return false;
}

} // namespace

CLI::Option* addValueOption(OptionTable& table, const std::string& name, ModeSet modes,
                            const std::string& needs, std::function<bool(const std::string&)> take,
                            const std::string& description, const std::string& typeName) {
    table.modes.emplace_back(name, modes);
    OptionTable::Entry& entry = table.entries.emplace_back();
    entry.name = name;
    entry.needs = needs;
    entry.take = std::move(take);
    // CLI11 only fills in the text; the check waits for parseOptionTable. The option is returned
    // so that a caller can adjust it, as --terminal does with expected(0, 1).
    return table.app.add_option(name, entry.text, description)->type_name(typeName);
}

// target is captured by reference, so it has to outlive the parse.
CLI::Option* addTextOption(OptionTable& table, const std::string& name, ModeSet modes,
                           std::string& target, const std::string& description,
                           const std::string& typeName, const std::string& needs) {
    return addValueOption(
        table, name, modes, needs,
        [&target](const std::string& text) {
            target = text;
            return !text.empty(); // an empty name names nothing
        },
        description, typeName);
}

// CLI11 sets target itself during the parse, so there is no entry to check afterwards; the modes
// are still recorded for optionOutsideMode.
CLI::Option* addFlagOption(OptionTable& table, const std::string& name, ModeSet modes, bool& target,
                           const std::string& description) {
    table.modes.emplace_back(name, modes);
    return table.app.add_flag(name, target, description);
}

std::string choiceNeeds(const std::vector<std::string>& names) {
    std::string needs = "one of";
    // A flag rather than an index, because the skipped bare name may come first: "", auto, kitty
    // gives "one of auto, kitty".
    bool first = true;
    for (const std::string& name : names) {
        if (name.empty()) continue; // the bare option
        needs += (first ? " " : ", ") + name;
        first = false;
    }
    return needs;
}

OptionsRead parseOptionTable(OptionTable& table, int argc, const char* const* argv,
                             std::string& error) {
    // Has to run before CLI11 swallows the following option as a value. It also outranks help:
    // "--frame --help" is a complaint about --frame.
    if (optionWithoutValue(table, argc, argv, error)) return OptionsRead::bad;
    try {
        // The handlers go from special to general: ParseError is the base of the others and would
        // catch them all if it stood first.
        table.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return OptionsRead::help;
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extras = table.app.remaining();
        error = extraMessage(extras.empty() ? std::string("?") : extras.front());
        return OptionsRead::bad;
    } catch (const CLI::ArgumentMismatch& e) {
        error = mismatchMessage(table, e.what(), argc, argv);
        return OptionsRead::bad;
    } catch (const CLI::ParseError& e) {
        // Anything else CLI11 finds names the option first, as a mismatch does.
        const std::string what = e.what();
        const std::string name = what.substr(0, what.find(':'));
        // The text before the colon is quoted only if it looks like an option: leading dashes and
        // no space.
        error = name.rfind("--", 0) == 0 && name.find(' ') == std::string::npos
                    ? "bad use of " + name + "; texspin --help lists the options"
                    : "bad command line; texspin --help lists the options";
        return OptionsRead::bad;
    }
    // Entries are checked in the order of declaration, so with two bad values the one declared
    // first is reported, wherever it stands on the line. Options not given are skipped, which
    // leaves their targets at their defaults.
    for (const OptionTable::Entry& entry : table.entries) {
        if (table.app.count(entry.name) == 0 || entry.take(entry.text)) continue;
        error = badValueMessage(entry.name, entry.needs, entry.text);
        return OptionsRead::bad;
    }
    return OptionsRead::ok;
}

bool optionGiven(const OptionTable& table, const std::string& name) {
    return table.app.count(name) > 0;
}

// A mode set is a bit mask, so no common bit means the option does not apply. The first such
// option in declaration order is named.
std::string optionOutsideMode(const OptionTable& table, RunMode mode) {
    for (const auto& [name, modes] : table.modes)
        if ((modes & modeSet(mode)) == 0 && optionGiven(table, name))
            return name + " does not apply to " + modeName(mode) + ", only to " + modeNames(modes);
    return {};
}
