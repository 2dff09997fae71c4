#pragma once
// The program's own temporary folder: "orvanta-{uid}" in the system's
// (TMPDIR), private to the user, with one folder in it per running process,
// named as the temporary files of dosya_yaz.hpp are (".orvanta-{pid}-{start}-
// {n}.klasor"). Libraries that make and unlink files of their own (the .xlsx
// writer's "tmp.XXXXXXXXXX") make them there: a kill between the two leaves
// the file in a folder of ours, never in the user's output folder, and the
// folders of processes that have ended are removed by the next process.
#include <filesystem>

#include "platform/sonuc.hpp"

namespace motor {

// This process's folder, made on the first call (after a fork, the child's
// own); the first call also removes the folders of ended processes. When
// "orvanta-{uid}" is not a private folder of this user (a link, a file,
// another user's), a fresh private folder of the system's serves instead.
// Failure: "{folder}: {system text}".
Sonuc<std::filesystem::path> surec_gecici_klasoru();

// Removes the folders of processes that have ended: what the program's start
// calls, so that even a run that writes no workbook cleans up after a killed one.
void olu_surec_klasorlerini_sil();

}  // namespace motor
