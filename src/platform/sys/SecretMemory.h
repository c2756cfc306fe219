#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pdv {

// Keeps the one secret the program holds (the PDF password) out of core files and freed memory.

// From now on the process leaves no core file and cannot be attached to by other processes of
// the same user. Called when a password is loaded; it stays so for the rest of the run.
void KeepSecretsFromDumps();
// True when the process may leave a core file.
bool ProcessDumpable();

// Clears bytes in a way the compiler may not drop.
void WipeBytes(void* bytes, std::size_t size);
// Clears the whole buffer of a string or vector (its capacity, not only its size), then empties it.
void Wipe(std::string& text);
void Wipe(std::vector<unsigned char>& bytes);

}  // namespace pdv
