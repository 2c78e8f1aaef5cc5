#pragma once

#include <string>
#include <string_view>

// How a phone's shared storage compares and accepts names: Android's emulated storage is
// casefolded and its cards are FAT or exFAT, so "notes.txt" names the file "Notes.txt", and a
// name with a character FAT cannot hold is refused.

// The key two names share when the phone takes them for one: full Unicode case folding of the
// composed form; a name that is not UTF-8 folds its ASCII letters only.
std::string foldedName(std::string_view name);

// Whether the phone refuses to create an entry of this name: the control characters, DEL and
// " * : < > ? \ | (the set FAT refuses).
bool isRefusedName(std::string_view name);
