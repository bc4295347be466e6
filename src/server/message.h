// A message as the rooms hand it to the connections: its text is written once
// and shared by every send queue it waits in and by the room's stream, so a
// line relayed to many watchers, or a whole stream sent to a late joiner, is
// never copied for each. The text and its count live in one allocation, which
// costs a stored line less than a string of its own does.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace server {

class Message {
 public:
  Message() = default;
  explicit Message(std::string_view text)
      : held_(new (::operator new(sizeof(Held) + text.size())) Held{1, text.size()}) {
    if (!text.empty()) std::memcpy(held_->text(), text.data(), text.size());
  }
  Message(const Message& other) noexcept : held_(other.held_) {
    if (held_ != nullptr) ++held_->count;
  }
  Message(Message&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
  Message& operator=(Message other) noexcept {
    std::swap(held_, other.held_);
    return *this;
  }
  ~Message() {
    // The server is one thread: a plain count is enough.
    if (held_ != nullptr && --held_->count == 0) ::operator delete(held_);
  }

  std::string_view view() const {
    return held_ == nullptr ? std::string_view() : std::string_view(held_->text(), held_->size);
  }
  size_t size() const { return held_ == nullptr ? 0 : held_->size; }
  const char* data() const { return held_ == nullptr ? nullptr : held_->text(); }
  // How many hold this text, this one among them; 0 for an empty message.
  size_t holders() const { return held_ == nullptr ? 0 : held_->count; }

 private:
  struct Held {
    size_t count;
    size_t size;
    char* text() { return reinterpret_cast<char*>(this + 1); }
  };
  Held* held_ = nullptr;
};

}  // namespace server
