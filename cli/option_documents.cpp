/*
 * Builds the generated documents, each as one string: two man pages, bash and zsh completion
 * scripts, and a Markdown synopsis. All of them are made from the option table, the setting
 * registry and the figure catalogue. Text bound for a man page goes through roff, and words bound
 * for a shell go through shellWord or inline quoting. A lookup helper joins the names from these
 * tables: spaces for lists, "|" for case patterns.
 */
#include "option_documents.h"

#include <vector>

#include "option_table.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"

namespace linkwright {

namespace {

// Program name shown in the synopses.
const char* const kProgram = "linkwright-cli";

// Text safe in man(7): backslashes and minus signs escaped, no line that
// starts as a request.
std::string roff(const std::string& text) {
  // For example ".a-b\x" becomes "\&.a\-b\ex": the zero-width "\&" keeps a leading dot or quote
  // from being read as a request.
  std::string escaped;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) escaped += "\\&";
    if (c == '\\') {
      escaped += "\\e";
    } else if (c == '-') {
      escaped += "\\-";
    } else {
      escaped += c;
    }
    // A line starts only right after a newline, so a dot in mid-line is left alone.
    lineStart = c == '\n';
  }
  return escaped;
}

// The help's lines as one paragraph.
std::string unwrapped(const std::string& text) {
  // Keeps a help text on the single input line that follows its .TP tag.
  std::string joined = text;
  for (char& c : joined) {
    if (c == '\n') c = ' ';
  }
  return joined;
}

// Each option may carry several help entries; only those in the given group are written, in table
// order, each as a tagged paragraph with its form in bold.
std::string manOptionSection(OptionGroup group) {
  std::string text;
  for (const OptionInfo& option : optionTable()) {
    for (const HelpEntry& entry : option.help) {
      if (entry.group != group) continue;
      text += ".TP\n.B " + roff(entry.form) + "\n" + roff(unwrapped(entry.text)) + "\n";
    }
  }
  return text;
}

// Keys separated by single spaces, with the last space dropped; an empty catalogue gives an empty
// string.
std::string figureKeys() {
  std::string keys;
  for (const FigureInfo& figure : figureCatalogue()) keys += std::string(figure.key) + ' ';
  if (!keys.empty()) keys.pop_back();
  return keys;
}

std::string settingNames() {
  std::string names;
  for (const SettingInfo& setting : allSettings()) names += std::string(setting.name) + ' ';
  if (!names.empty()) names.pop_back();
  return names;
}

// A short name, when present, comes just before its long name.
std::string optionNames() {
  std::string names;
  for (const OptionInfo& option : optionTable()) {
    if (!option.shortName.empty()) names += option.shortName + ' ';
    names += option.name + ' ';
  }
  if (!names.empty()) names.pop_back();
  return names;
}

// The option names of one completion kind, as a case pattern: "--a|--b".
std::string namesCompleting(Completion completion) {
  // An empty string when no option completes this way.
  std::string names;
  for (const OptionInfo& option : optionTable()) {
    if (option.completion != completion) continue;
    names += (names.empty() ? "" : "|") + option.name;
  }
  return names;
}

// A single-quoted shell word.
std::string shellWord(const std::string& text) {
  // A quote inside ends the word, adds an escaped quote and reopens it, so "it's" becomes
  // 'it'\''s'.
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace

std::string synopsisMarkdown() {
  // The synopsis is wrapped in a fenced code block.
  return "```\n" + synopsisText(kProgram, "") + "```\n";
}

std::string commandLineManPage(const std::string& version) {
  std::string page = ".TH LINKWRIGHT-CLI 1 \"\" \"Linkwright " + roff(version) +
                     "\" \"User Commands\"\n"
                     ".SH NAME\n"
                     "linkwright-cli \\- simulate a VoIP call packet by packet, study it, "
                     "and rate packet captures\n"
                     ".SH SYNOPSIS\n.nf\n" +
                     roff(synopsisText(kProgram, "")) +
                     ".fi\n"
                     ".SH DESCRIPTION\n"
                     "Runs the simulation of one call across a five-stage path (local LAN and "
                     "access link, core network, remote access link and LAN) without the "
                     "window, and prints the twelve result fields of every run: jitter, loss, "
                     "discards, bursts and gaps, R factors and MOS. Studies run many points, "
                     "each a batch of runs, on every core; a packet capture's RTP streams are "
                     "rated with the same jitter buffer and ratings.\n"
                     ".SH OPTIONS\n" +
                     manOptionSection(OptionGroup::kOptions) + ".SS Studies\n" +
                     manOptionSection(OptionGroup::kStudies) + ".SS Call length and log\n" +
                     manOptionSection(OptionGroup::kCallLength) +
                     ".SH SETTINGS\n"
                     "Settings are named by the window's control names; "
                     "\\fBlinkwright\\-cli \\-\\-list\\-settings\\fR describes each.\n";
  // Each setting is listed with its label; a list setting also shows its catalogue entries joined
  // by commas.
  for (const SettingInfo& setting : allSettings()) {
    page += ".TP\n.B " + roff(std::string(setting.name)) + "\n" + roff(std::string(setting.label));
    if (setting.kind == SettingKind::kList) {
      std::string entries;
      for (const CatalogueEntry& entry : setting.catalogue)
        entries += (entries.empty() ? "" : ", ") + std::string(entry.text);
      page += ": " + roff(entries);
    }
    page += "\n";
  }
  page += ".SH FIGURES\n" + roff(figureKeys()) + "\n";
  page +=
      ".SH EXIT STATUS\n"
      ".TP\n.B 0\nsuccess.\n"
      ".TP\n.B 1\na run stopped (the error on standard error; lines of earlier runs stay "
      "printed), an output could not be written, or a capture could not be rated.\n"
      ".TP\n.B 2\na usage error, printed with the synopsis; nothing runs.\n"
      ".TP\n.B 130, 143, 129\nended by SIGINT, SIGTERM or SIGHUP.\n"
      ".SH ENVIRONMENT\n"
      ".TP\n.B LC_ALL, LC_NUMERIC, LANG\nthe decimal separator of the printed numbers and "
      "of the packet log, the first one set deciding.\n"
      ".SH FILES\n"
      ".TP\n.I logfile.dat\nthe packet log of the last plain run, in the current directory "
      "(\\fB\\-\\-log\\fR moves or drops it).\n"
      ".TP\n.I *.json\nscenario files for \\fB\\-\\-scenario\\fR: one JSON object with "
      "setting names as keys.\n"
      ".SH EXAMPLES\n"
      "Three runs of a busy hub LAN with core loss:\n"
      ".PP\n.nf\n" +
      roff(
          "linkwright-cli --set \"LocalLan=100BaseT Hub\" --set LocalLanOccup=30 \\\n"
          "               --set CoreLossRate=1 --runs 3 --seed 7\n") +
      ".fi\n.PP\nStatistics over ten runs from a scenario file:\n.PP\n.nf\n" +
      roff("linkwright-cli --scenario busy.json --runs 10 --summary\n") +
      ".fi\n.PP\nMOS-CQ of both codecs over core loss, with a figure:\n.PP\n.nf\n" +
      roff(
          "linkwright-cli --sweep CoreLossRate=0:4:1 --sweep codectype=G.711PLC,G.729A \\\n"
          "               --runs 20 --plot mos.svg\n") +
      ".fi\n.PP\nThe core loss at which MOS-CQ falls below 3.6:\n.PP\n.nf\n" +
      roff("linkwright-cli --find CoreLossRate=0:10 --until 'MOSCQvalue<3.6'\n") +
      ".fi\n.PP\nA capture rated with a 60 ms jitter buffer:\n.PP\n.nf\n" +
      roff("linkwright-cli --rate call.pcap --set jitterbuff=60mS\n") +
      ".fi\n"
      ".SH SEE ALSO\n"
      ".BR linkwright (1)\n";
  return page;
}

std::string windowManPage(const std::string& version) {
  return ".TH LINKWRIGHT 1 \"\" \"Linkwright " + roff(version) +
         "\" \"User Commands\"\n"
         ".SH NAME\n"
         "linkwright \\- simulate a VoIP call packet by packet in a window\n"
         ".SH SYNOPSIS\n"
         ".B linkwright\n"
         ".RI [ FILE.json ]\n"
         ".SH DESCRIPTION\n"
         "Shows the settings of a five-stage voice path (local LAN and access link, core "
         "network, remote access link and LAN, codec and jitter buffer), runs one call "
         "packet by packet when Run is pressed, and draws each packet's delay and the "
         "running quality beside the twelve result fields. Studies, comparisons and "
         "packet captures are opened from its menus.\n"
         ".PP\n"
         "The same model without the window is "
         ".BR linkwright\\-cli (1).\n"
         ".SH FILES\n"
         ".TP\n.I logfile.dat\n"
         "the packet log of the last run, in the folder chosen under File, Packet Log.\n"
         ".SH ENVIRONMENT\n"
         ".TP\n.B QT_QPA_PLATFORM\n"
         "the Qt platform plugin (offscreen to run without a display).\n"
         ".SH SEE ALSO\n"
         ".BR linkwright\\-cli (1)\n";
}

std::string bashCompletion() {
  // The reply helper filters candidates with compgen and splits them on newlines, so entries
  // containing spaces stay whole. It then quotes each with printf %q and puts the prefix given as
  // its third argument in front.
  std::string script =
      "# bash completion for linkwright-cli, made from its option table\n"
      "_linkwright_cli_reply() {\n"
      "  local IFS=$'\\n' word\n"
      "  COMPREPLY=()\n"
      "  for word in $(compgen -W \"$1\" -- \"$2\"); do\n"
      "    COMPREPLY+=(\"$3$(printf '%q' \"$word\")\")\n"
      "  done\n"
      "}\n"
      "\n"
      "_linkwright_cli_entries() {\n"
      "  case \"$1\" in\n";
  // Each list setting becomes a case arm printing its entries one per line; other kinds of
  // settings get no arm.
  for (const SettingInfo& setting : allSettings()) {
    if (setting.kind != SettingKind::kList) continue;
    std::string entries;
    for (const CatalogueEntry& entry : setting.catalogue)
      entries += (entries.empty() ? "" : "\n") + std::string(entry.text);
    script += "    " + std::string(setting.name) + ") printf '%s' " + shellWord(entries) + " ;;\n";
  }
  // The word under the cursor and the one before it are cut out of COMP_LINE by whitespace, up to
  // the cursor. "--set Core" gives cur "Core" and prev "--set".
  script +=
      "  esac\n"
      "}\n"
      "\n"
      "_linkwright_cli() {\n"
      "  local line=\"${COMP_LINE:0:COMP_POINT}\"\n"
      "  local cur=\"${line##*[[:space:]]}\"\n"
      "  local before=\"${line%\"$cur\"}\"\n"
      "  before=\"${before%\"${before##*[![:space:]]}\"}\"\n"
      "  local prev=\"${before##*[[:space:]]}\"\n"
      "  local options=" +
      shellWord(optionNames()) +
      "\n"
      "  local settings=" +
      shellWord(settingNames()) +
      "\n"
      "  local figures=" +
      shellWord(figureKeys()) +
      "\n"
      "  case \"$prev\" in\n"
      "    " +
      namesCompleting(Completion::kSetting) +
      ")\n"
      "      if [[ $cur == *=* ]]; then\n"
      "        local name=\"${cur%%=*}\" lead=\"\"\n"
      "        # Where = breaks words, the word being completed is what follows it.\n"
      "        [[ $COMP_WORDBREAKS == *=* ]] || lead=\"$name=\"\n"
      "        _linkwright_cli_reply \"$(_linkwright_cli_entries \"$name\")\" \"${cur#*=}\" "
      "\"$lead\"\n"
      "      else\n"
      "        compopt -o nospace 2>/dev/null\n"
      "        _linkwright_cli_reply \"${settings// /=$'\\n'}=\" \"$cur\" \"\"\n"
      "      fi\n"
      "      return ;;\n"
      "    " +
      namesCompleting(Completion::kFigureList) +
      ")\n"
      "      local head=\"\"\n"
      "      [[ $cur == *,* ]] && head=\"${cur%,*},\"\n"
      "      _linkwright_cli_reply \"${figures// /$'\\n'}\" \"${cur##*,}\" \"$head\"\n"
      "      return ;;\n"
      "    " +
      namesCompleting(Completion::kFigure) +
      ")\n"
      "      _linkwright_cli_reply \"${figures// /$'\\n'}\" \"$cur\" \"\"\n"
      "      return ;;\n";
  // Options with a fixed set of words each get their own arm listing those words.
  for (const OptionInfo& option : optionTable()) {
    if (option.completion != Completion::kWords) continue;
    std::string words;
    for (const std::string& word : option.words) words += (words.empty() ? "" : "\n") + word;
    script += "    " + option.name + ")\n      _linkwright_cli_reply " + shellWord(words) +
              " \"$cur\" \"\"\n      return ;;\n";
  }
  // Anything not matched by an earlier arm falls back to the option names.
  script += "    " + namesCompleting(Completion::kFile) +
            ")\n"
            "      COMPREPLY=($(compgen -f -- \"$cur\"))\n"
            "      return ;;\n"
            "    " +
            namesCompleting(Completion::kDirectory) +
            ")\n"
            "      COMPREPLY=($(compgen -d -- \"$cur\"))\n"
            "      return ;;\n"
            "  esac\n"
            "  _linkwright_cli_reply \"${options// /$'\\n'}\" \"$cur\" \"\"\n"
            "}\n"
            "\n"
            "complete -o filenames -F _linkwright_cli linkwright-cli\n";
  return script;
}

std::string zshCompletion() {
  // Setting completion completes a setting name followed by "=". Once "=" is typed, it completes
  // that setting's catalogue entries; compset moves the name into IPREFIX.
  std::string script =
      "#compdef linkwright-cli\n"
      "# zsh completion for linkwright-cli, made from its option table\n"
      "\n"
      "_linkwright_cli_setting() {\n"
      "  local -a settings entries\n"
      "  settings=(" +
      settingNames() +
      ")\n"
      "  if compset -P '*='; then\n"
      "    case ${IPREFIX%=} in\n";
  for (const SettingInfo& setting : allSettings()) {
    if (setting.kind != SettingKind::kList) continue;
    std::string entries;
    for (const CatalogueEntry& entry : setting.catalogue)
      entries += (entries.empty() ? "" : " ") + shellWord(std::string(entry.text));
    script += "      " + std::string(setting.name) + ") entries=(" + entries + ") ;;\n";
  }
  script +=
      "    esac\n"
      "    compadd -a entries\n"
      "  else\n"
      "    compadd -S = -a settings\n"
      "  fi\n"
      "}\n"
      "\n"
      "_linkwright_cli_figures() {\n"
      "  local -a figures\n"
      "  figures=(" +
      figureKeys() +
      ")\n"
      "  compset -P '*,'\n"
      "  compadd -a figures\n"
      "}\n"
      "\n"
      "_arguments \\\n";
  for (const OptionInfo& option : optionTable()) {
    // The description is the first line of the first help entry. "[", "]", ":" and "\" are escaped
    // because they delimit the parts of an _arguments spec.
    std::string description = option.help.empty() ? std::string() : option.help.front().text;
    description = description.substr(0, description.find('\n'));
    std::string escaped;
    for (const char c : description) {
      if (c == '[' || c == ']' || c == ':' || c == '\\') escaped += '\\';
      escaped += c;
    }
    // Options that may be given more than once get a leading "*" in their spec.
    const bool repeatable =
        option.count == ValueCount::kEachTime || option.count == ValueCount::kManyAfter;
    std::string action;
    switch (option.completion) {
      case Completion::kFile:
        action = "_files";
        break;
      case Completion::kDirectory:
        action = "_files -/";
        break;
      case Completion::kSetting:
        action = "_linkwright_cli_setting";
        break;
      case Completion::kFigure:
      case Completion::kFigureList:
        action = "_linkwright_cli_figures";
        break;
      case Completion::kWords: {
        action = "(";
        for (const std::string& word : option.words) action += word + " ";
        // The last space is replaced with the closing parenthesis, so words a and b give "(a b)".
        action.back() = ')';
        break;
      }
      case Completion::kNone:
        // An option with a value but no completion gets a blank action.
        action = " ";
        break;
    }
    // A flag has no value part; any other option adds ":value:action", with colons in its value
    // name turned into spaces so that they do not start a new field.
    std::string argument = (repeatable ? "'*" : "'") + option.name + "[" + escaped + "]";
    if (option.count != ValueCount::kFlag) {
      std::string value = option.valueName;
      for (char& c : value) {
        if (c == ':') c = ' ';
      }
      argument += ":" + value + ":" + action;
    }
    // A single quote cannot appear inside a single-quoted word.
    std::string safe;
    // The leading quote of the spec is dropped here and added back when the spec is appended,
    // while any quote inside is escaped.
    for (const char c : argument.substr(1)) {
      if (c == '\'') {
        safe += "'\\''";
      } else {
        safe += c;
      }
    }
    script += "  '" + safe + "' \\\n";
  }
  // The script ends with a zero status once _arguments succeeds.
  script += "  && return 0\n";
  return script;
}

}  // namespace linkwright
