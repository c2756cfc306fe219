/*
 * Builds the text of the file managers' menu entries from a FileMenuSetup: a Dolphin service menu,
 * a Nemo action, a Thunar XML action and a desktop launcher. Extensions are mapped to MIME types
 * through a fixed table, and the program path is quoted into an Exec line with the selection's
 * field code. Each value is then escaped as its file kind needs: desktop entry escaping for the
 * key files, XML escaping for Thunar. Menu and help texts always pass through OneLine first, so a
 * line break from the language file cannot start a new key.
 */
#include "shellext/ActionFiles.h"

#include <algorithm>
#include <utility>

namespace pdv {
namespace {

// Extensions of the document and printer-language files the models name, with the types the
// desktop's shared MIME database gives them.
constexpr std::pair<std::string_view, std::string_view> kMimeTypes[] = {
    {"PDF", "application/pdf"},
    {"TIF", "image/tiff"},
    {"TIFF", "image/tiff"},
    {"JPG", "image/jpeg"},
    {"JPEG", "image/jpeg"},
    {"JPE", "image/jpeg"},
    {"PNG", "image/png"},
    {"PS", "application/postscript"},
    {"EPS", "image/x-eps"},
    {"PCL", "application/vnd.hp-pcl"},
    {"XPS", "application/vnd.ms-xpsdocument"},
    {"OXPS", "application/oxps"},
    {"TXT", "text/plain"},
};

// Used for every extension the table does not name; LauncherEntry leaves it out.
constexpr std::string_view kUnknownMimeType = "application/octet-stream";

// Lowers only ASCII A to Z, whatever the locale.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower;
}

// One line of text: line breaks of the language file become blanks.
std::string OneLine(std::string_view text) {
    // Replaces rather than removes, so "a\r\nb" becomes "a  b" with two blanks.
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return line;
}

// The Exec line's program and the selection, with '%' of the path doubled as field codes ask.
std::string ExecLine(std::string_view programPath) {
    std::string program;
    for (char c : QuoteExecArgument(programPath)) {
        program += c;
        // Doubled after quoting: a path "/opt/50%/pdv" gives "/opt/50%%/pdv %F", where %F is the
        // field code for the selected files.
        if (c == '%') program += '%';
    }
    return program + " %F";
}

std::string XmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Works one character at a time, so an '&' already in the text is escaped once and never
        // doubled by a later step.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Line(std::string_view key, std::string_view value) {
    return std::string(key) + "=" + std::string(value) + "\n";
}

std::string Element(std::string_view name, std::string_view text) {
    return "\t<" + std::string(name) + ">" + XmlText(text) + "</" + std::string(name) + ">\n";
}

// An action's identifier: letters, digits and '-' only, as the desktop entry format asks.
std::string ActionId(std::string_view name) {
    std::string id;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            id += c;
    // A name with no allowed character, such as only blanks, gives "open".
    return id.empty() ? "open" : id;
}

}  // namespace

std::vector<std::string> MimeTypesOf(const std::set<std::string>& extensions) {
    std::set<std::string> types;
    for (const std::string& extension : extensions) {
        // The match is exact and case-sensitive against the upper-case table keys.
        const auto* known =
            std::find_if(std::begin(kMimeTypes), std::end(kMimeTypes),
                         [&](const auto& entry) { return entry.first == extension; });
        // The set keeps each type once and sorted: TIF and TIFF give image/tiff once.
        types.insert(std::string(known != std::end(kMimeTypes) ? known->second : kUnknownMimeType));
    }
    return {types.begin(), types.end()};
}

std::string QuoteExecArgument(std::string_view argument) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // Returned as is only when non-empty and free of reserved characters; an empty argument
    // becomes "" so it still stands as an argument.
    if (!argument.empty() && argument.find_first_of(kReserved) == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    for (char c : argument) {
        // Inside double quotes only these four need a backslash: "/opt/my app/pdv" becomes
        // "\"/opt/my app/pdv\"".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Applied after ExecLine, so a backslash added by the quoting is doubled again in the written
// value.
std::string EscapeDesktopValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string DolphinServiceMenu(const FileMenuSetup& setup) {
    std::string types;
    for (const std::string& type : MimeTypesOf(setup.SupportedExtensions)) types += type + ";";
    // Used both in the Actions list and in the action's group name, so the two always match.
    const std::string id = ActionId(setup.RegName.view());
    const std::string name = EscapeDesktopValue(OneLine(setup.MenuText));
    const std::string exec = EscapeDesktopValue(ExecLine(setup.ProgramPath));
    // The file manager takes an application entry as a service menu too; unlike a "Service"
    // entry it is one the desktop entry format knows. Hidden from the applications menu.
    return "[Desktop Entry]\n" + Line("Type", "Application") + Line("Name", name) +
           Line("NoDisplay", "true") + Line("Exec", exec) + Line("MimeType", types) +
           Line("Actions", id + ";") + Line("X-KDE-ServiceTypes", "KonqPopupMenu/Plugin") +
           Line("X-KDE-Priority", "TopLevel") + "\n[Desktop Action " + id + "]\n" +
           Line("Name", name) + Line("Icon", "printer") + Line("Exec", exec);
}

std::string NemoAction(const FileMenuSetup& setup) {
    std::string extensions;
    for (const std::string& extension : setup.SupportedExtensions)
        extensions += Lower(extension) + ";";
    return "[Nemo Action]\n" + Line("Active", "true") +
           Line("Name", EscapeDesktopValue(OneLine(setup.MenuText))) +
           Line("Comment", EscapeDesktopValue(OneLine(setup.HelpText.view()))) +
           Line("Exec", EscapeDesktopValue(ExecLine(setup.ProgramPath))) +
           Line("Icon-Name", "printer") + Line("Selection", "notnone") +
           Line("Extensions", extensions);
}

std::string ThunarAction(const FileMenuSetup& setup) {
    // Thunar matches patterns by case, so each extension is given in both.
    std::string patterns;
    for (const std::string& extension : setup.SupportedExtensions)
        patterns += "*." + Lower(extension) + ";*." + extension + ";";
    // Drops the trailing ';' after the last pattern.
    if (!patterns.empty()) patterns.pop_back();
    // Thunar's values are escaped for XML by Element, not with desktop entry escaping.
    return "<action>\n" + Element("icon", "printer") + Element("name", OneLine(setup.MenuText)) +
           Element("unique-id", setup.Guid.view()) +
           Element("command", ExecLine(setup.ProgramPath)) +
           Element("description", OneLine(setup.HelpText.view())) + Element("patterns", patterns) +
           "\t<audio-files/>\n\t<image-files/>\n\t<other-files/>\n\t<text-files/>\n"
           "\t<video-files/>\n</action>\n";
}

std::string LauncherEntry(const FileMenuSetup& setup, std::string_view program) {
    // Only types the desktop knows by name: a launcher for unknown files would be offered to
    // open every file of unknown type.
    std::string types;
    for (const std::string& type : MimeTypesOf(setup.SupportedExtensions))
        if (type != kUnknownMimeType) types += type + ";";
    return "[Desktop Entry]\n" + Line("Type", "Application") +
           Line("Name", EscapeDesktopValue(OneLine(setup.MenuText))) +
           Line("GenericName", "Direct document printing") +
           Line("Comment", EscapeDesktopValue(OneLine(setup.HelpText.view()))) +
           Line("Icon", "prindova") + Line("Exec", EscapeDesktopValue(ExecLine(program))) +
           Line("Terminal", "false") + Line("Categories", "Office;") + Line("MimeType", types);
}

}  // namespace pdv
