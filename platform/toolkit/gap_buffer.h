// The text of an edit box: a gap buffer, so typing at one place costs the same in a
// line of ten characters and in a document of ten megabytes. Under AddressSanitizer the
// gap and the spare room behind the text are poisoned, so a read past the text is caught
// even where it lands inside the buffer.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUENDAL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUENDAL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QUENDAL_POISON(p, n) ((void)(p), (void)(n))
#define QUENDAL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "platform/base/strings.h"

namespace tk {

class GapBuffer {
 public:
  GapBuffer() { poison(); }
  GapBuffer(const GapBuffer&) = delete;
  GapBuffer& operator=(const GapBuffer&) = delete;
  ~GapBuffer() { unpoison(); }

  size_t size() const { return buf_.size() - (gap_end_ - gap_begin_); }
  char at(size_t i) const { return i < gap_begin_ ? buf_[i] : buf_[i + (gap_end_ - gap_begin_)]; }

  void assign(std::string_view text) {
    unpoison();
    buf_.assign(text.begin(), text.end());
    buf_.resize(text.size() + kMinGap);
    gap_begin_ = text.size();
    gap_end_ = buf_.size();
    poison();
  }

  // Takes the bytes as the whole text without copying them (a file read straight into
  // them); the gap goes at the end, within the vector's spare capacity when it has some.
  void adopt(std::vector<char>&& bytes) {
    unpoison();
    buf_ = std::move(bytes);
    gap_begin_ = buf_.size();
    buf_.resize(buf_.size() + std::max(kMinGap, buf_.capacity() - buf_.size()));
    gap_end_ = buf_.size();
    poison();
  }

  void insert(size_t pos, std::string_view text) {
    if (text.empty()) return;
    unpoison();
    move_gap(pos);
    if (gap_end_ - gap_begin_ < text.size()) grow(text.size());
    std::memcpy(buf_.data() + gap_begin_, text.data(), text.size());
    gap_begin_ += text.size();
    poison();
  }

  void erase(size_t pos, size_t count) {
    unpoison();
    move_gap(pos);
    gap_end_ += std::min(count, buf_.size() - gap_end_);
    poison();
  }

  std::string substr(size_t pos, size_t count) const {
    std::string out;
    size_t end = std::min(size(), pos + count);
    out.reserve(end > pos ? end - pos : 0);
    for (size_t i = pos; i < end; ++i) out += at(i);
    return out;
  }

  std::string text() const {
    std::string out(buf_.begin(), buf_.begin() + long(gap_begin_));
    out.append(buf_.begin() + long(gap_end_), buf_.end());
    return out;
  }

  // Count of line feeds in [from, to).
  size_t count_newlines(size_t from, size_t to) const {
    size_t n = 0;
    auto seg = [&](size_t a, size_t b) {  // raw indexes
      if (a < b) n += base::count(std::string_view(buf_.data() + a, b - a), '\n');
    };
    size_t gap = gap_end_ - gap_begin_;
    seg(std::min(from, gap_begin_), std::min(to, gap_begin_));
    seg(std::max(from, gap_begin_) + gap, std::max(to, gap_begin_) + gap);
    return n;
  }

  // The first `ch` in [from, to), or `to` when there is none.
  size_t find(size_t from, size_t to, char ch) const {
    size_t gap = gap_end_ - gap_begin_;
    if (from < gap_begin_) {
      size_t end = std::min(to, gap_begin_);
      if (const void* p = std::memchr(buf_.data() + from, ch, end - from))
        return size_t(static_cast<const char*>(p) - buf_.data());
      from = end;
    }
    if (from < to)
      if (const void* p = std::memchr(buf_.data() + from + gap, ch, to - from))
        return size_t(static_cast<const char*>(p) - buf_.data()) - gap;
    return to;
  }

  // One past the last `ch` before `to` and at or after `from`, or `from` when there is none.
  size_t find_back(size_t from, size_t to, char ch) const {
    size_t gap = gap_end_ - gap_begin_;
    if (to > gap_begin_) {
      size_t begin = std::max(from, gap_begin_);
      if (const void* p = memrchr(buf_.data() + begin + gap, ch, to - begin))
        return size_t(static_cast<const char*>(p) - buf_.data()) - gap + 1;
      to = begin;
    }
    if (from < to)
      if (const void* p = memrchr(buf_.data() + from, ch, to - from))
        return size_t(static_cast<const char*>(p) - buf_.data()) + 1;
    return from;
  }

  // The text from `pos` on as one piece, for searching: the gap moves to `pos`, so a
  // search going on from near the last change moves little.
  std::string_view text_from(size_t pos) {
    unpoison();
    move_gap(pos);
    poison();
    return std::string_view(buf_.data() + gap_end_, buf_.size() - gap_end_);
  }

 private:
  static constexpr size_t kMinGap = 4096;

  void poison() {
    QUENDAL_POISON(buf_.data() + gap_begin_, gap_end_ - gap_begin_);
    QUENDAL_POISON(buf_.data() + buf_.size(), buf_.capacity() - buf_.size());
  }
  void unpoison() { QUENDAL_UNPOISON(buf_.data(), buf_.capacity()); }

  void move_gap(size_t pos) {
    pos = std::min(pos, size());
    if (pos < gap_begin_) {
      size_t n = gap_begin_ - pos;
      std::memmove(buf_.data() + gap_end_ - n, buf_.data() + pos, n);
      gap_begin_ -= n;
      gap_end_ -= n;
    } else if (pos > gap_begin_) {
      size_t n = pos - gap_begin_;
      std::memmove(buf_.data() + gap_begin_, buf_.data() + gap_end_, n);
      gap_begin_ += n;
      gap_end_ += n;
    }
  }

  void grow(size_t need) {
    size_t extra = std::max(need, std::max(kMinGap, buf_.size() / 2));
    size_t tail = buf_.size() - gap_end_;
    buf_.resize(buf_.size() + extra);
    std::memmove(buf_.data() + gap_end_ + extra, buf_.data() + gap_end_, tail);
    gap_end_ += extra;
  }

  std::vector<char> buf_ = std::vector<char>(kMinGap);
  size_t gap_begin_ = 0, gap_end_ = kMinGap;
};

}  // namespace tk
