// A document's file and the edit box's text: reading a file in large blocks, and the
// layout of its bytes kept (line ends, the last line break, the bytes after a Ctrl-Z,
// UTF-8), so that a document saved without an edit gives back the bytes it was read from.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanda {

enum class LineEnd : uint8_t { CrLf, Lf, Cr };

struct DocumentFormat {
  LineEnd line_end = LineEnd::CrLf;  // what a new file gets
  bool final_break = false;          // the file ended with a line break
  // Valid UTF-8 whose every character is in code page 437: shown as those characters
  // and written back as UTF-8. Anything else is code page 437, byte for byte.
  bool utf8 = false;
  std::string tail;  // from the Ctrl-Z that ends the text on: not shown, written back
};

// The file's bytes become the edit box's text, converted in place (the text is never
// longer than the bytes); the answer says how to write them back.
DocumentFormat DecodeDocument(std::vector<char>& bytes);
std::string EncodeDocument(std::string text, const DocumentFormat& format);

enum class FileCheck : uint8_t { Ok, Missing, NotAFile, TooBig };
// Whether a name can be opened as a document: an existing plain file (directories,
// devices and FIFOs are not) that fits in memory.
FileCheck CheckDocumentFile(const std::string& name);

enum class ReadResult : uint8_t { Read, CannotOpen, ReadFault, OutOfMemory, Abandoned };
// Reads the whole file into `bytes`, with room to spare for the first edits.
// `between_blocks` runs between large blocks once a time budget has passed (the toolkit's
// pending events); when it answers false the read is abandoned.
ReadResult ReadDocumentFile(const std::string& path, std::vector<char>& bytes,
                            const std::function<bool()>& between_blocks);

}  // namespace corvanda
