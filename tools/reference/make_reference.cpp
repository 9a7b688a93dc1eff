// make_reference: the reference page of the runtime's operations and constants, made from the
// comments of the public headers; with --check, fails when an entry is missing or the page is
// out of date.
//
// usage: make_reference [--check] <folder of runtime.hpp and constants.hpp> <page.md> [frame.hpp]
//
// With frame.hpp the page ends with the demo frame: each of its declarations under the comment
// above it, which every one of them must have.
//
// Every operation of runtime.hpp has a comment right above it: what it does (the first lines),
// then one `<parameter>:` line for each parameter (several may share one: `x, y:`), `Result:`
// unless it gives nothing, `When:` and `Checks:` (`none.`, or one `- "<message>" ...` line a
// check). A line that goes on starts with two more blanks.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One labelled part of an operation's comment. The label keeps the names as written, so a shared
// `x, y:` line is one Field and not two; page() splits the names again when it prints them.
struct Field {
  std::string label;  // a parameter list ("x, y"), "Result", "When" or "Checks"
  std::string text;
  std::vector<std::string> bullets;
};

// A `using` line fills name, declaration and summary and leaves fields empty; an operation gets
// its fields from read_entry().
struct Entry {
  bool is_type = false;
  std::string name;
  std::string declaration;  // as shown: without the caller's place
  // Counted from 1, the first line of a declaration that may span several; the problem messages
  // point here.
  int line = 0;
  std::vector<std::string> summary;  // paragraphs
  std::vector<Field> fields;
};

// The title is empty for entries that stand before the first title line.
struct Group {
  std::string title;
  std::vector<Entry> entries;
};

struct Constant {
  std::string name, value, note;
};

// A part of the constants page: prose paragraphs, then the constants that follow them.
struct ConstantBlock {
  std::vector<std::string> prose;
  std::vector<Constant> constants;
};

struct ConstantGroup {
  std::string title;
  std::vector<ConstantBlock> blocks;
};

// `ok` tells whether the file opened, taken before any reading, so an empty file is ok with no
// lines while a file that cannot be opened gives no lines and false.
std::vector<std::string> read_lines(const std::string& path, bool* ok) {
  std::ifstream in(path);
  *ok = static_cast<bool>(in);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

bool starts_with(const std::string& s, const std::string& p) {
  // With position 0, rfind can match at the start alone, so it does not search the rest of a long
  // line.
  return s.rfind(p, 0) == 0;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Appends `more` to `to` after `sep` unless `to` is empty. (Appending piece by piece also keeps
// GCC 12 at -O3 from misjudging the temporaries of a + b + c.)
void append(std::string& to, const std::string& more, const char* sep = " ") {
  // The separator goes between pieces and not in front of the first: "a" then "b" with ", " gives
  // "a, b".
  if (!to.empty()) to += sep;
  to += more;
}

bool is_comment(const std::string& l) {
  return starts_with(trim(l), "//");
}

// The comment's text without "//" and one blank.
std::string comment_text(const std::string& l) {
  // Needs a line for which is_comment() holds, since the first two characters are cut off unseen.
  std::string t = trim(l).substr(2);
  // One blank goes and no more: `//   more` must keep two blanks, by which read_entry() knows a
  // line that goes on.
  if (!t.empty() && t[0] == ' ') t.erase(0, 1);
  return t;
}

// "// --- Title ------" gives "Title".
bool group_title(const std::string& l, std::string* title) {
  if (!starts_with(trim(l), "// ---")) return false;
  std::string t = comment_text(l);
  // From "--- Title ------" this leaves " Title ------", and the next cut, at the first " --",
  // leaves " Title". A title without closing dashes is kept whole, and a single dash inside a
  // title does not end it.
  t = t.substr(t.find_first_not_of('-'));
  t = t.substr(0, t.find(" --"));
  *title = trim(t);
  return true;
}

// Splits at `sep` outside brackets, so `std::pair<int, int> p, int n` gives two parts. An empty
// last part is dropped, so an empty parameter list gives no parts and not one empty one.
std::vector<std::string> split_top_level(const std::string& s, char sep) {
  std::vector<std::string> parts;
  int depth = 0;
  std::string cur;
  for (char c : s) {
    if (c == '(' || c == '<') ++depth;
    if (c == ')' || c == '>') --depth;
    if (c == sep && depth == 0) {
      parts.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!trim(cur).empty()) parts.push_back(trim(cur));
  return parts;
}

// Walks back over whatever is no letter, digit or underscore, then takes the run before it: "const
// char* name " gives "name". A string without such a character gives "".
std::string last_identifier(const std::string& s) {
  std::size_t e = s.size();
  while (e > 0 && !(std::isalnum(static_cast<unsigned char>(s[e - 1])) || s[e - 1] == '_')) --e;
  std::size_t b = e;
  while (b > 0 && (std::isalnum(static_cast<unsigned char>(s[b - 1])) || s[b - 1] == '_')) --b;
  return s.substr(b, e - b);
}

// Problems are collected and not thrown, so one run reports them together. parse_declaration()
// leaves the parameter names and whether there is a result in members, and read_entry() checks the
// comment against them, so the two must run in turn for the same declaration.
class Reader {
 public:
  std::vector<std::string> problems;

  void problem(const std::string& file, int line, const std::string& what) {
    problems.push_back(file + ":" + std::to_string(line) + ": " + what);
  }

  // The header comment's paragraphs, up to the first line of code.
  std::vector<std::string> intro(const std::vector<std::string>& lines) {
    // Starts with one empty paragraph so that back() is valid for the first line.
    std::vector<std::string> paragraphs(1);
    for (const std::string& l : lines) {
      // A blank source line ends the header comment just as code does; a bare `//` starts a new
      // paragraph instead.
      if (!is_comment(l)) break;
      const std::string t = comment_text(l);
      if (t.empty()) {
        paragraphs.emplace_back();
      } else {
        append(paragraphs.back(), t);
      }
    }
    // The first line says what the file is; the page has its own title.
    if (!paragraphs.empty()) paragraphs.erase(paragraphs.begin());
    return paragraphs;
  }

  // Walks the lines while `comment` holds the comment lines seen since the last break. A
  // declaration takes them and empties the list; a title, a blank line or a preprocessor line
  // throws them away.
  std::vector<Group> operations(const std::vector<std::string>& lines, const std::string& file) {
    std::vector<Group> groups;
    // A group without a title takes what comes before the first title, so groups.back() is valid
    // throughout; it is removed at the end if nothing landed in it.
    groups.push_back({"", {}});
    std::vector<std::string> comment;
    std::size_t i = 0;
    while (i < lines.size() && is_comment(lines[i])) ++i;  // the header comment
    for (; i < lines.size(); ++i) {
      const std::string l = trim(lines[i]);
      std::string title;
      // Asked before is_comment(), as a title line is a comment too and would otherwise end up in
      // the next entry's words.
      if (group_title(l, &title)) {
        groups.push_back({title, {}});
        comment.clear();
      } else if (is_comment(l)) {
        comment.push_back(comment_text(l));
      } else if (l.empty() || l[0] == '#') {
        // This is what makes "right above" strict: a comment with a blank line under it belongs to
        // no declaration.
        comment.clear();
      } else {
        // Kept before the loop below moves `i` on to the declaration's last line.
        const int first = static_cast<int>(i) + 1;
        std::string decl = l;
        // Joins lines until a semicolon turns up or the file ends. It advances the outer loop's
        // own index, so the joined lines are not read again as declarations.
        while (decl.find(';') == std::string::npos && i + 1 < lines.size()) {
          append(decl, trim(lines[++i]));
        }
        Entry e = parse_declaration(decl, file, first);
        // Must be set before read_entry(), which reports its problems at this line.
        e.line = first;
        if (comment.empty()) {
          problem(file, first, e.name + ": no entry (a comment right above it)");
        } else if (!e.is_type) {
          read_entry(comment, &e, file);
        } else {
          // A type has no labels to look for: its whole comment becomes one paragraph.
          e.summary.push_back(join(comment));
        }
        groups.back().entries.push_back(std::move(e));
        comment.clear();
      }
    }
    if (groups.front().entries.empty()) groups.erase(groups.begin());
    return groups;
  }

  // Gathers comments and constants into a block until a comment follows a constant or a new title
  // comes. Blank lines part paragraphs but do not end a block, so constants may be spaced out and
  // still share a table.
  std::vector<ConstantGroup> constants(const std::vector<std::string>& lines) {
    std::vector<ConstantGroup> groups;
    groups.push_back({"", {}});
    std::size_t i = 0;
    while (i < lines.size() && is_comment(lines[i])) ++i;
    ConstantBlock block;
    std::string paragraph;
    auto end_paragraph = [&] {
      if (!paragraph.empty()) block.prose.push_back(paragraph);
      paragraph.clear();
    };
    // Finishes the open paragraph first, so its words are not lost. A block with nothing in it is
    // not stored, which lets this be called at any boundary.
    auto end_block = [&] {
      end_paragraph();
      if (!block.prose.empty() || !block.constants.empty()) {
        groups.back().blocks.push_back(block);
      }
      block = {};
    };
    for (; i < lines.size(); ++i) {
      const std::string l = trim(lines[i]);
      std::string title;
      if (group_title(l, &title)) {
        // Before the new group is added, because end_block() stores into groups.back(), which must
        // still be the old group.
        end_block();
        groups.push_back({title, {}});
      } else if (is_comment(l)) {
        // Words after constants introduce the next ones, so they start a block of their own; words
        // after words stay in the same block.
        if (!block.constants.empty()) end_block();
        append(paragraph, comment_text(l));
      } else if (l.empty()) {
        end_paragraph();
      } else if (starts_with(l, "inline constexpr")) {
        end_paragraph();
        // For `inline constexpr int kA = 5;  // five`, eq is 24 and semi is 27: the name is the
        // last identifier before eq, "kA"; the value is the 2 characters from 25, " 5", trimmed to
        // "5"; the note is "five".
        const std::size_t eq = l.find('='), semi = l.find(';');
        Constant c;
        c.name = last_identifier(l.substr(0, eq));
        c.value = trim(l.substr(eq + 1, semi - eq - 1));
        const std::size_t note = l.find("//", semi);
        if (note != std::string::npos) c.note = trim(l.substr(note + 2));
        block.constants.push_back(c);
      }
    }
    // No title follows the last block, so it has to be stored here.
    end_block();
    if (groups.front().blocks.empty()) groups.erase(groups.begin());
    return groups;
  }

 private:
  static std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) append(s, trim(l));
    return s;
  }

  // Takes a declaration already joined into one line. What it cannot read is reported and comes
  // back as an entry without a name.
  Entry parse_declaration(const std::string& decl, const std::string& file, int line) {
    Entry e;
    // Cleared ahead of the early returns, so that a type does not leave the previous operation's
    // parameters behind.
    params_.clear();
    if (starts_with(decl, "using ")) {
      e.is_type = true;
      // 6 is the length of "using ": in `using Color = int;` the `=` is at 12, so 6 characters
      // from 6 are taken and trimmed to "Color".
      e.name = trim(decl.substr(6, decl.find('=') - 6));
      e.declaration = decl;
      return e;
    }
    // The first opening and the last closing bracket, so that calls inside default values stay
    // within the parameter list.
    const std::size_t open = decl.find('('), close = decl.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
      problem(file, line, "not a declaration the reference knows: " + decl);
      return e;
    }
    e.name = last_identifier(decl.substr(0, open));
    // Cuts off as many characters as the name has, which relies on the name touching the bracket:
    // in `int Roll(int sides);` open is 8, and 8 - 4 leaves "int ".
    const std::string result = trim(decl.substr(0, open - e.name.size()));
    std::vector<std::string> shown;
    for (const std::string& p : split_top_level(decl.substr(open + 1, close - open - 1), ',')) {
      if (p == "SK_CALLER") continue;  // the caller's place: the program never passes it
      shown.push_back(p);
      // The default value is cut off first: from `int n = 5` the last identifier would otherwise
      // be "5" and not "n".
      params_.push_back(last_identifier(p.substr(0, p.find('='))));
    }
    std::string joined;
    for (const std::string& p : shown) append(joined, p, ", ");
    e.declaration = result;
    e.declaration += ' ';
    e.declaration += e.name;
    e.declaration += '(';
    e.declaration += joined;
    e.declaration += ");";
    // Decides whether read_entry() demands a `Result:` or refuses one. The text is compared as a
    // whole.
    returns_ = result != "void" && result != "[[noreturn]] void";
    return e;
  }

  // Reads the comment of an operation into its summary and fields, and says what it lacks.
  void read_entry(const std::vector<std::string>& comment, Entry* e, const std::string& file) {
    const std::set<std::string> params(params_.begin(), params_.end());
    std::set<std::string> described;
    std::string paragraph;
    // Null while the summary is being read; afterwards the field that bullets and further lines
    // belong to. It points into e->fields, where push_back may move the elements, so it is set
    // again after each push.
    Field* field = nullptr;
    for (const std::string& raw : comment) {
      const std::string t = trim(raw);
      const std::size_t colon = raw.find(": ");
      // A label may end its line with nothing after the colon, as `Checks:` does before a list; a
      // colon followed by a blank is preferred when there is one.
      const std::size_t bare =
          raw.size() >= 1 && raw.back() == ':' ? raw.size() - 1 : std::string::npos;
      const std::size_t at = colon != std::string::npos ? colon : bare;
      std::vector<std::string> names;
      bool is_label = raw.size() > 0 && raw[0] != ' ' && at != std::string::npos;
      if (is_label) {
        // Each name before the colon must be a parameter or one of the three fixed labels. One
        // stranger among them makes the line ordinary text, so a summary sentence may contain a
        // colon.
        names = split_top_level(raw.substr(0, at), ',');
        for (const std::string& n : names) {
          if (!params.count(n) && n != "Result" && n != "When" && n != "Checks") is_label = false;
        }
      }
      if (is_label) {
        if (!paragraph.empty()) e->summary.push_back(paragraph), paragraph.clear();
        // From `x, y: the corner`, `at` is 4: the label is "x, y" and the text "the corner".
        e->fields.push_back({raw.substr(0, at), trim(raw.substr(at + 1)), {}});
        field = &e->fields.back();
        for (const std::string& n : names) {
          // insert() gives false for a name already there, whether from an earlier line or from
          // the same list.
          if (!described.insert(n).second) {
            problem(file, e->line, e->name + ": \"" + n + "\" described twice");
          }
        }
      } else if (field != nullptr && starts_with(raw, "- ")) {
        field->bullets.push_back(raw.substr(2));
      } else if (field != nullptr && starts_with(raw, "  ")) {
        // A further line continues the last bullet, or the field's own text while there are no
        // bullets.
        std::string& to = field->bullets.empty() ? field->text : field->bullets.back();
        append(to, t);
      } else if (field != nullptr) {
        // Once fields have begun the summary cannot resume; even a bare `//` between fields is
        // reported.
        problem(file, e->line, e->name + ": a line after the fields that is none: \"" + raw + "\"");
      } else if (t.empty()) {
        if (!paragraph.empty()) e->summary.push_back(paragraph), paragraph.clear();
      } else {
        append(paragraph, t);
      }
    }
    // A comment without any label has not yet handed over its last paragraph.
    if (!paragraph.empty()) e->summary.push_back(paragraph);
    if (e->summary.empty()) problem(file, e->line, e->name + ": no words on what it does");
    // Goes through the list and not the set, so missing parameters are reported in the order of
    // the declaration.
    for (const std::string& p : params_) {
      if (!described.count(p)) problem(file, e->line, e->name + ": no entry for parameter " + p);
    }
    if (returns_ && !described.count("Result")) {
      problem(file, e->line, e->name + ": no entry for its result (Result:)");
    }
    if (!returns_ && described.count("Result")) {
      problem(file, e->line, e->name + ": Result: for an operation that gives nothing");
    }
    if (!described.count("When")) {
      problem(file, e->line, e->name + ": no entry for when it may be called (When:)");
    }
    if (!described.count("Checks")) {
      problem(file, e->line,
              e->name + ": no entry for its debug checks (Checks:, or Checks: none.)");
    }
    for (const Field& f : e->fields) {
      if (f.label == "Checks" && f.text != "none." && f.bullets.empty()) {
        problem(file, e->line, e->name + ": Checks: is \"none.\" or a list of \"- \" lines");
      }
    }
    params_.clear();
  }

  // The parameters of the declaration parsed last, without SK_CALLER.
  std::vector<std::string> params_;
  bool returns_ = false;
};

// Text for a Markdown page: the quoted check messages as code, angle brackets and bars escaped.
std::string md(const std::string& s) {
  std::string out;
  bool in_code = false;
  for (char c : s) {
    // Inside backticks Markdown shows `&lt;` literally, so angle brackets are left as they are
    // there.
    if (c == '`') in_code = !in_code;
    if (!in_code && c == '<') {
      out += "&lt;";
    } else if (!in_code && c == '>') {
      out += "&gt;";
    } else if (c == '|') {
      // Escaped inside code as well, since a bar would split a table cell even between backticks.
      out += "\\|";
    } else {
      out += c;
    }
  }
  return out;
}

// A check's line: its message in quotes becomes code.
std::string check_line(const std::string& s) {
  if (!starts_with(s, "\"")) return md(s);
  const std::size_t end = s.find('"', 1);
  if (end == std::string::npos) return md(s);
  std::string line = "`";
  // Not passed through md(), as it stands between backticks: `"n > 0" when n is 0` keeps its `>`
  // in the code part, and only the rest is escaped.
  line += s.substr(1, end - 1);
  line += '`';
  line += md(s.substr(end + 1));
  return line;
}

// Has to give the same id a Markdown viewer makes from the heading, or the links in the contents
// lead nowhere: "Sound, music" gives "sound-music".
std::string anchor(const std::string& title) {
  std::string a;
  for (char c : title) {
    // The cast is needed because isalnum() is undefined for negative values, which a plain char
    // can hold.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      a += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == ' ' || c == '-') {
      a += '-';
    }
  }
  return a;
}

// A part of frame.hpp: the comment above some declarations, and the declarations as written; a
// declaration of a function gives the part its name.
struct FramePart {
  // Empty for parts that are not functions; they get no heading of their own.
  std::string name;
  std::vector<std::string> prose;  // paragraphs
  std::vector<std::string> code;
};

// Reads frame.hpp after its includes: a run of comment lines, then the code lines under it up to
// the next comment or blank line. A declaration without a comment is a problem.
std::vector<FramePart> frame_parts(const std::vector<std::string>& lines, const std::string& path,
                                   std::vector<std::string>& problems) {
  std::vector<FramePart> parts;
  std::size_t i = 0;
  while (i < lines.size() && !starts_with(trim(lines[i]), "#include")) ++i;
  while (i < lines.size() && (starts_with(trim(lines[i]), "#include") || trim(lines[i]).empty()))
    ++i;
  while (i < lines.size()) {
    FramePart part;
    std::string paragraph;
    for (; i < lines.size() && starts_with(trim(lines[i]), "//"); ++i) {
      std::string text = trim(trim(lines[i]).substr(2));
      append(paragraph, text, " ");
    }
    if (!paragraph.empty()) part.prose.push_back(paragraph);
    // Remembered for the message below, as `i` will have passed the code by then.
    const std::size_t first_code = i;
    // A function's body runs to its closing brace, blank lines or not.
    int depth = 0;
    for (; i < lines.size(); ++i) {
      const std::string t = trim(lines[i]);
      // Blank lines and comments end the part at brace depth 0 alone; inside a body they are kept
      // as code.
      if (depth == 0 && (t.empty() || starts_with(t, "//"))) break;
      for (char c : t) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
      // The untrimmed line, so that the indentation survives on the page.
      part.code.push_back(lines[i]);
    }
    if (!part.code.empty() && part.prose.empty()) {
      problems.push_back(path + ":" + std::to_string(first_code + 1) + ": " + trim(part.code[0]) +
                         ": no entry (a comment right above it)");
    }
    if (!part.code.empty()) {
      const std::string& d = part.code[0];
      const auto open = d.find('(');
      // A bracket after an `=` belongs to a value: `int x = f(1);` gets no name, while `void
      // Run(int n = 3)` does, its `=` coming after the bracket. With no `=` at all, find() gives
      // npos, which is greater than any position.
      if (open != std::string::npos && d.find('=') > open) {
        auto end = open;
        while (end > 0 && d[end - 1] == ' ') --end;
        auto begin = end;
        while (begin > 0 &&
               (std::isalnum(static_cast<unsigned char>(d[begin - 1])) || d[begin - 1] == '_')) {
          --begin;
        }
        part.name = d.substr(begin, end - begin);
      }
    }
    // A comment with no code under it is kept too, as a part of prose alone.
    if (!part.prose.empty() || !part.code.empty()) parts.push_back(part);
    while (i < lines.size() && trim(lines[i]).empty()) ++i;
  }
  return parts;
}

std::string frame_page(const std::vector<FramePart>& parts) {
  std::ostringstream o;
  o << "## The demo frame\n\n"
    << "From `frame.hpp` (`frame/`), which includes `runtime.hpp`: the start-up, the pass loop "
       "and the ending every full-screen lesson shares, and its constants.\n\n";
  for (const FramePart& p : parts) {
    if (!p.name.empty()) o << "### " << p.name << "\n\n";
    for (const std::string& text : p.prose) o << md(text) << "\n\n";
    if (p.code.empty()) continue;
    o << "```cpp\n";
    for (const std::string& l : p.code) o << l << "\n";
    o << "```\n\n";
  }
  return o.str();
}

// Writes the intro, the contents, the operations, the constants and the frame in that order. It
// runs before main() looks at the problems, so it must cope with incomplete entries.
std::string page(const std::vector<std::string>& intro, const std::vector<Group>& groups,
                 const std::vector<ConstantGroup>& constants, const std::string& frame) {
  std::ostringstream o;
  o << "# The runtime's operations\n\n"
    << "<!-- Made by tools/reference/make_reference.cpp from runtime/include/spielkurs/runtime.hpp "
       "and constants.hpp; edit those and run `cmake --build --preset dev --target reference`. "
       "-->\n\n"
    << "Every operation a program calls, from `#include \"spielkurs/runtime.hpp\"` (a "
       "full-screen lesson gets it through `frame.hpp`), and the [named constants](#named-"
       "constants) beside them.\n\n";
  for (const std::string& p : intro) o << md(p) << "\n\n";
  o << "## Contents\n\n";
  for (const Group& g : groups) {
    o << "- [" << g.title << "](#" << anchor(g.title) << "):";
    bool first = true;
    for (const Entry& e : g.entries) {
      o << (first ? " " : ", ") << "[`" << e.name << "`](#" << anchor(e.name) << ")";
      first = false;
    }
    o << "\n";
  }
  o << "- [Named constants](#named-constants):";
  bool first = true;
  for (const ConstantGroup& g : constants) {
    o << (first ? " " : ", ") << "[" << g.title << "](#" << anchor(g.title) << ")";
    first = false;
  }
  // The constants' line above is still open, hence the line break in front and not behind.
  if (!frame.empty()) o << "\n- [The demo frame](#the-demo-frame)";
  o << "\n\n";
  for (const Group& g : groups) {
    o << "## " << g.title << "\n\n";
    for (const Entry& e : g.entries) {
      o << "### " << e.name << "\n\n```cpp\n" << e.declaration << "\n```\n\n";
      for (const std::string& p : e.summary) o << md(p) << "\n\n";
      if (e.is_type) continue;
      // Held back so that the checks come after the table wherever they stand in the comment;
      // stays null when there was no `Checks:`.
      const Field* checks = nullptr;
      bool table = false;
      for (const Field& f : e.fields) {
        if (f.label == "Checks") {
          checks = &f;
          continue;
        }
        // The table's head is written with its first row, so an operation without rows gets no
        // empty table.
        if (!table) o << "| | |\n|---|---|\n";
        table = true;
        std::string label = f.label;
        if (label != "Result" && label != "When") {
          std::string names;
          for (const std::string& n : split_top_level(label, ',')) {
            append(names, "`" + n + "`", ", ");
          }
          label = names;
        }
        o << "| " << label << " | " << md(f.text) << " |\n";
      }
      if (table) o << "\n";
      if (checks != nullptr && checks->bullets.empty()) {
        o << "Debug checks: none.\n\n";
      } else if (checks != nullptr) {
        o << "Debug checks that stop the program here:\n\n";
        for (const std::string& b : checks->bullets) o << "- " << check_line(b) << "\n";
        o << "\n";
      }
    }
  }
  o << "## Named constants\n\n"
    << "From `spielkurs/constants.hpp`, which `runtime.hpp` includes: "
       "`KeyboardPushed(kKeySpace)` is `KeyboardPushed(57)`.\n\n";
  for (const ConstantGroup& g : constants) {
    o << "### " << g.title << "\n\n";
    for (const ConstantBlock& b : g.blocks) {
      for (const std::string& p : b.prose) o << md(p) << "\n\n";
      if (b.constants.empty()) continue;
      // A single note gives the whole block the table with a notes column.
      bool notes = false;
      for (const Constant& c : b.constants) notes = notes || !c.note.empty();
      if (notes) {
        o << "| Name | Value | |\n|---|---|---|\n";
        for (const Constant& c : b.constants) {
          o << "| `" << c.name << "` | " << c.value << " | " << md(c.note) << " |\n";
        }
      } else {
        // Long lists without notes, such as the keys, three to a row.
        const std::size_t across = b.constants.size() > 8 ? 3 : 1;
        for (std::size_t i = 0; i < across; ++i) o << "| Name | Value ";
        o << "|\n";
        for (std::size_t i = 0; i < across; ++i) o << "|---|---";
        o << "|\n";
        // Ten constants go three across in rows starting at 0, 3, 6 and 9; the last row holds one
        // constant, and the inner loop fills it up with two empty pairs of cells.
        for (std::size_t i = 0; i < b.constants.size(); i += across) {
          for (std::size_t j = i; j < i + across; ++j) {
            if (j < b.constants.size()) {
              o << "| `" << b.constants[j].name << "` | " << b.constants[j].value << " ";
            } else {
              o << "| | ";
            }
          }
          o << "|\n";
        }
      }
      o << "\n";
    }
  }
  o << frame;
  // The sections end in a blank line; the trailing ones are cut so that the page ends in a single
  // line break.
  std::string text = o.str();
  while (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n") text.pop_back();
  return text;
}

}  // namespace

// Gives 0 when the page was written or is up to date, 1 when entries have problems or --check
// finds a difference, and 2 when the command line is wrong or a file cannot be read or written.
int main(int argc, char** argv) {
  bool check = false;
  // The index of the first path: 1, or 2 after --check. Two or three arguments must remain from
  // there.
  int at = 1;
  if (argc > 1 && std::string(argv[1]) == "--check") check = true, ++at;
  if (argc - at != 2 && argc - at != 3) {
    std::fprintf(stderr,
                 "usage: make_reference [--check] <include/spielkurs folder> <page.md> "
                 "[frame.hpp]\n");
    return 2;
  }
  const std::string dir = argv[at], out = argv[at + 1];
  const std::string frame_path = argc - at == 3 ? argv[at + 2] : "";
  bool ok_runtime = false, ok_constants = false;
  const auto runtime = read_lines(dir + "/runtime.hpp", &ok_runtime);
  const auto constants = read_lines(dir + "/constants.hpp", &ok_constants);
  if (!ok_runtime || !ok_constants) {
    std::fprintf(stderr, "make_reference: cannot read runtime.hpp and constants.hpp in %s\n",
                 dir.c_str());
    return 2;
  }
  Reader r;
  std::string frame;
  if (!frame_path.empty()) {
    bool ok_frame = false;
    const auto frame_lines = read_lines(frame_path, &ok_frame);
    if (!ok_frame) {
      std::fprintf(stderr, "make_reference: cannot read %s\n", frame_path.c_str());
      return 2;
    }
    // Puts its problems into the reader's list, so they are printed and counted with those of the
    // headers.
    frame = frame_page(frame_parts(frame_lines, frame_path, r.problems));
  }
  // The three readers may be called in any order here, since they share no state that one needs
  // from another. The problems are complete once this line is done.
  const std::string text = page(r.intro(runtime), r.operations(runtime, dir + "/runtime.hpp"),
                                r.constants(constants), frame);
  for (const std::string& p : r.problems) std::fprintf(stderr, "%s\n", p.c_str());
  // Leaves before anything is compared or written, so a faulty header does not replace the
  // existing page.
  if (!r.problems.empty()) {
    std::fprintf(stderr, "make_reference: %zu entries of the reference are missing or wrong\n",
                 r.problems.size());
    return 1;
  }
  if (check) {
    // Binary here and in the writing below, so that line ends are not translated and the bytes can
    // be compared. A page that does not exist reads as empty and so counts as out of date.
    std::ifstream in(out, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    if (kept.str() != text) {
      std::fprintf(stderr,
                   "make_reference: %s is not the page the headers give: write it again with "
                   "`cmake --build --preset dev --target reference`\n",
                   out.c_str());
      return 1;
    }
    return 0;
  }
  std::ofstream o(out, std::ios::binary);
  o << text;
  if (!o) {
    std::fprintf(stderr, "make_reference: cannot write %s\n", out.c_str());
    return 2;
  }
  return 0;
}
