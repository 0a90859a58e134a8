// SPDX-License-Identifier: GPL-3.0-or-later
// The text of one sheet cell in 16 bytes: up to 15 bytes are kept in the cell itself (every
// ordinary number is), a longer text on the heap. A sheet of 2000 x 9999 cells needs 320 MB
// for its cells this way, half of what a std::string per cell takes.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

class TCellText {
public:
    TCellText() noexcept = default;
    explicit TCellText(std::string_view text) { Assign(text); }
    TCellText(const TCellText& other) { Assign(other.View()); }
    TCellText(TCellText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.MakeEmpty();
    }
    TCellText& operator=(const TCellText& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    TCellText& operator=(TCellText&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.MakeEmpty();
        }
        return *this;
    }
    ~TCellText() { Release(); }

    std::string_view View() const {
        if (OnHeap()) return std::string_view(HeapData(), HeapSize());
        return std::string_view(bytes_, static_cast<std::size_t>(bytes_[TagByte]));
    }
    bool Empty() const { return !OnHeap() && bytes_[TagByte] == 0; }

    void Assign(std::string_view text) {
        // A cell holds at most 4 GiB (far beyond any file or paste the program accepts).
        if (text.size() > UINT32_MAX) text = text.substr(0, UINT32_MAX);
        if (text.size() <= InlineCapacity) {
            // Read whole before anything is written: the text may be a part of this cell's own
            // heap text or of its own bytes.
            const std::size_t n = text.size();
            const char* from = text.data();
            if (n >= 8) {
                // Two overlapping words: no call to a copy routine for a number's few bytes.
                SetInlineBytes<std::uint64_t>(from, n);
            } else if (n >= 4) {
                SetInlineBytes<std::uint32_t>(from, n);
            } else {
                char local[3] = {};
                for (std::size_t i = 0; i < n; ++i) local[i] = from[i];
                Release();
                for (std::size_t i = 0; i < n; ++i) bytes_[i] = local[i];
            }
            bytes_[TagByte] = static_cast<char>(n);
            return;
        }
        char* data = new char[text.size()];
        std::memcpy(data, text.data(), text.size());
        Release();
        const auto size = static_cast<std::uint32_t>(text.size());
        std::memcpy(bytes_, &data, sizeof data);
        std::memcpy(bytes_ + sizeof data, &size, sizeof size);
        bytes_[TagByte] = HeapTag;
    }

private:
    // The n bytes at from (sizeof(TWord) <= n <= 2 sizeof(TWord)) as this cell's inline text, in
    // two overlapping words read before the cell lets go of what it held.
    template <typename TWord>
    void SetInlineBytes(const char* from, std::size_t n) {
        TWord head, tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
        Release();
        std::memcpy(bytes_, &head, sizeof head);
        std::memcpy(bytes_ + n - sizeof tail, &tail, sizeof tail);
    }

    static constexpr std::size_t InlineCapacity = 15;
    static constexpr std::size_t TagByte = 15;   // inline length 0..15, or HeapTag
    static constexpr char HeapTag = static_cast<char>(0x80);

    bool OnHeap() const { return bytes_[TagByte] == HeapTag; }
    char* HeapData() const {
        char* data;
        std::memcpy(&data, bytes_, sizeof data);
        return data;
    }
    std::size_t HeapSize() const {
        std::uint32_t size;
        std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
        return size;
    }
    void Release() {
        if (OnHeap()) delete[] HeapData();
        MakeEmpty();
    }
    void MakeEmpty() { bytes_[TagByte] = 0; }

    alignas(8) char bytes_[16] = {};
};

static_assert(sizeof(TCellText) == 16);
// Sixteen zero bytes are an empty cell: the sheet takes its cells as zeroed memory.
