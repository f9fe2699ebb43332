// SPDX-License-Identifier: MIT
#pragma once
// The programs' messages in the user's language: standard output and error, the log and the
// message boxes speak the language LANG, LC_MESSAGES, LC_ALL and LANGUAGE ask for, through GNU
// gettext and the catalogues of the text domain "diarix". The source texts are English; the
// screen's own German texts are not messages and never pass through here.
//
// xgettext finds the texts by these names (po/update-pot.sh): Tr, TrNoop, TrPlural:1,2 and
// FillCounted:1,2.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace basics {

inline constexpr const char* kTextDomain = "diarix";

// Called first thing in main: takes the language from the environment (nothing else: numbers
// keep the C locale's full stop) and binds the text domain to the catalogue folder
// CatalogueFolder finds. The messages are UTF-8 whatever the locale's charset.
void StartTranslation();

// Binds the text domain to `folder` (a folder holding <lang>/LC_MESSAGES/diarix.mo).
void BindCatalogues(const std::filesystem::path& folder);

// The folder of the catalogues for the program at `executable`: share/locale above its folder
// (the installed programs, and those of a build tree, whose build puts its catalogues there),
// else the installed place the build was configured for.
std::filesystem::path CatalogueFolder(const std::filesystem::path& executable);

// The message in the user's language; `english` itself without a catalogue entry.
const char* Tr(const char* english);

// Marks a text for the catalogue where it is defined (a table, a constant) and returns it
// untranslated; Tr translates it where it is used.
constexpr const char* TrNoop(const char* english) {
  return english;
}

// The form of a message for `count`: `one` or `many` in English, the catalogue's plural forms
// otherwise.
const char* TrPlural(const char* one, const char* many, unsigned long count);

// `pattern` with each {1} … {9} replaced by the argument of that number, so a translation may
// put them in any order. An unknown number or a lone brace stays as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments);
std::string Fill(std::string_view pattern, const std::vector<std::string_view>& arguments);

// The plural message for `count` (TrPlural) filled with the count as {1} and `more` as {2} on.
std::string FillCounted(const char* one, const char* many, long count,
                        std::initializer_list<std::string_view> more = {});

}  // namespace basics
