// SPDX-License-Identifier: GPL-3.0-or-later
// The results text stream: the lines of the report in the order they were written (transform
// line, ANOVA report, pairwise comparisons). Lines are only ever cleared all together or
// appended; none is changed or removed on its own.
//
// The lines are kept end to end in one text, each followed by '\n', with the offset where each
// one ends: a design with a thousand conditions writes half a million comparison lines, and one
// buffer holds them in a fraction of the memory (and of the allocations) of a string per line.
//
// The last lines of a long list can be kept instead as what makes them (Defer), and formed a
// block at a time when they are read.
//
// A memo can instead stream its lines (StreamTo): the command-line report writes them out as
// they are formed, through the one buffer, and keeps none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stats/Messages.h"

class TResultsMemo;

// The last lines of a memo, kept as what makes them rather than as text (TResultsMemo::Defer):
// a list of half a million lines is worked out step by step, and each block of lines is formed
// only when someone reads a line of it.
class TDeferredLines {
public:
    virtual ~TDeferredLines() = default;
    // Works out the next `steps` steps of lines (a step is a block of a few thousand), their
    // messages to messages.
    virtual void Next(std::size_t steps, TMessages& messages) = 0;
    // Whether every step is worked out.
    virtual bool Done() const = 0;
    // No more steps: the lines worked out so far are all there will be.
    virtual void Stop() = 0;
    // The lines of the steps worked out so far.
    virtual std::size_t LineCount() const = 0;
    // The blocks worked out so far, and the first line of block b (from 0); BlockStart of the
    // block count is the line count.
    virtual std::size_t BlockCount() const = 0;
    virtual std::size_t BlockStart(std::size_t b) const = 0;
    // The lines of block b, each followed by '\n', into text (cleared first), and the offset of
    // each line's '\n' into ends (likewise).
    virtual void FormBlock(std::size_t b, std::string& text, std::vector<std::size_t>& ends) = 0;
};

// Where a streamed memo's lines go, in pieces of whole lines with their line ends.
class TLineSink {
public:
    virtual ~TLineSink() = default;
    virtual void Write(std::string_view text) = 0;
};

class TResultsMemo {
public:
    // From now on every line, ended by eol, is appended to the buffer, which goes to sink
    // whenever it holds chunk bytes or more, and at Flush (formed lines of half a chunk or more
    // go to sink straight after it). The memo then keeps no lines: Line,
    // LineCount, Text and Lines see none of them. A null sink keeps the lines again.
    void StreamTo(TLineSink* sink, std::string_view eol = "\n", std::size_t chunk = 256 * 1024) {
        Clear();
        discard_ = false;
        sink_ = sink;
        eol_ = std::string(eol);
        chunk_ = chunk;
    }
    // From now on every line is counted and dropped: a run whose records alone are read (the
    // JSON report) need not form its lines at all (Discards).
    void DiscardLines() {
        Clear();
        sink_ = nullptr;
        discard_ = true;
    }
    bool Discards() const { return discard_; }
    // Sends the buffered lines of a streamed memo to its sink.
    void Flush() {
        if (!sink_ || text_.empty()) return;
        sink_->Write(text_);
        text_.clear();
    }

    // Start of a run: the lines go (a streamed memo's buffered ones without being written);
    // a streamed memo keeps streaming.
    void Clear() {
        text_.clear();
        ends_.clear();
        streamed_ = 0;
        deferred_.reset();
        deferredAt_ = 0;
        for (TFormedBlock& block : formed_) block = TFormedBlock();
    }

    // A memo that allows it lets the writer of a long list keep the list's lines as what makes
    // them (Defer): they follow the lines written so far, each block of them formed only when
    // one of its lines is read; MakeDeferred works out more of them, and Complete tells whether
    // every one is worked out. Clear drops them. Streamed and discarding memos never defer.
    void AllowDeferred(bool allow) { allowDeferred_ = allow; }
    bool AllowsDeferred() const { return allowDeferred_ && !sink_ && !discard_; }
    void Defer(std::unique_ptr<TDeferredLines> rest) {
        deferred_ = std::move(rest);
        deferredAt_ = ends_.size();
        for (TFormedBlock& block : formed_) block = TFormedBlock();
    }
    bool Complete() const { return !deferred_ || deferred_->Done(); }
    // Works out at most `steps` steps of the deferred lines (all of them: SIZE_MAX), their
    // messages to messages; true when every line is in.
    bool MakeDeferred(std::size_t steps, TMessages& messages) {
        if (Complete()) return true;
        deferred_->Next(steps, messages);
        return Complete();
    }
    // No more deferred lines are worked out: those in so far stay.
    void StopDeferred() {
        if (deferred_) deferred_->Stop();
    }
    void Add(std::string_view line) {
        if (discard_) {
            ++streamed_;
            return;
        }
        if (sink_) {
            text_.append(line).append(eol_);
            ++streamed_;
            if (text_.size() >= chunk_) Flush();
            return;
        }
        text_.append(line);
        ends_.push_back(text_.size());
        text_.push_back('\n');
    }
    // Lines formed elsewhere into text, line i ending before ends[i] (where text holds its
    // '\n'), added as Add adds them one by one.
    void AddFormed(std::string_view text, const std::vector<std::size_t>& ends) {
        if (discard_) {
            streamed_ += ends.size();
            return;
        }
        if (sink_ && eol_ == "\n") {
            streamed_ += ends.size();
            // Half a chunk or more goes out as it is, after what the buffer holds: not copied,
            // and the buffer never grows to hold it (fresh memory costs a page fault per 4 KB).
            if (text.size() >= chunk_ / 2) {
                Flush();
                sink_->Write(text);
                return;
            }
            text_.append(text);
            if (text_.size() >= chunk_) Flush();
            return;
        }
        std::size_t begin = 0;
        for (const std::size_t end : ends) {
            Add(text.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    void AddLines(const std::vector<std::string>& block) {
        for (const std::string& line : block) Add(line);
    }
    // Room for `lines` more lines of about `bytesPerLine` characters each.
    void Reserve(std::size_t lines, std::size_t bytesPerLine) {
        if (sink_ || discard_) return;
        ends_.reserve(ends_.size() + lines);
        text_.reserve(text_.size() + lines * (bytesPerLine + 1));
    }

    bool Empty() const { return LineCount() == 0 && streamed_ == 0; }
    std::size_t LineCount() const { return ends_.size() + DeferredCount(); }
    // Line i (from 0), without its line end. A deferred line is formed with its block, and its
    // view lasts until a few other blocks have been formed after it (a line of an earlier
    // Line call may be gone by then).
    std::string_view Line(std::size_t i) const {
        if (i >= deferredAt_ && deferred_) {
            const std::size_t count = deferred_->LineCount();
            if (i - deferredAt_ < count) return DeferredLine(i - deferredAt_);
            i -= count;
        }
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1] + 1;
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    // The deferred lines worked out so far: DeferredCount() of them from line DeferredBegin().
    std::size_t DeferredBegin() const { return deferredAt_; }
    std::size_t DeferredCount() const { return deferred_ ? deferred_->LineCount() : 0; }
    // The lines kept as text, each followed by '\n' (the deferred ones are not among them).
    const std::string& Text() const { return text_; }
    // Every line (the deferred ones formed again) appended to text, each followed by eol.
    void AppendText(std::string& text, std::string_view eol) const {
        if (!deferred_ && eol == "\n") {
            text += text_;
            return;
        }
        const std::size_t count = LineCount();
        for (std::size_t i = 0; i < count; ++i) text.append(Line(i)).append(eol);
    }
    // The bytes of the lines kept as text each ended by eol, and an estimate of the deferred
    // ones, for reserving room.
    std::size_t TextSizeEstimate(std::size_t eolSize) const {
        const std::size_t kept = text_.size() - ends_.size() + ends_.size() * eolSize;
        const std::size_t average = ends_.empty() ? 0 : text_.size() / ends_.size() + eolSize;
        return kept + DeferredCount() * average;
    }
    // The lines one by one.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::size_t count = LineCount();
        lines.reserve(count);
        for (std::size_t i = 0; i < count; ++i) lines.emplace_back(Line(i));
        return lines;
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
    TLineSink* sink_ = nullptr;
    std::string eol_;
    std::size_t chunk_ = 0;
    bool discard_ = false;
    std::size_t streamed_ = 0;   // lines added to a streamed or discarding memo
    bool allowDeferred_ = false;
    std::unique_ptr<TDeferredLines> deferred_;
    std::size_t deferredAt_ = 0;   // the line before which the deferred ones stand

    // The blocks of deferred lines formed last, the oldest replaced first.
    struct TFormedBlock {
        std::size_t Block = SIZE_MAX;
        std::size_t Start = 0;   // its first line among the deferred ones
        std::string Text;
        std::vector<std::size_t> Ends;
        unsigned long long Used = 0;
    };
    static constexpr std::size_t FormedBlocks = 4;
    mutable TFormedBlock formed_[FormedBlocks];
    mutable unsigned long long uses_ = 0;
    // Deferred line i (among them, below their count), formed with its block when it is not
    // among the last ones formed.
    std::string_view DeferredLine(std::size_t i) const {
        TFormedBlock* hit = nullptr;
        for (TFormedBlock& block : formed_)
            if (block.Block != SIZE_MAX && i >= block.Start && i - block.Start < block.Ends.size())
                hit = &block;
        if (!hit) {
            // The block holding line i: the last one that starts at or before it.
            std::size_t low = 0, high = deferred_->BlockCount();
            while (high - low > 1) {
                const std::size_t middle = low + (high - low) / 2;
                if (deferred_->BlockStart(middle) <= i)
                    low = middle;
                else
                    high = middle;
            }
            hit = &formed_[0];
            for (TFormedBlock& block : formed_)
                if (block.Used < hit->Used) hit = &block;
            hit->Block = SIZE_MAX;   // until it is formed whole
            deferred_->FormBlock(low, hit->Text, hit->Ends);
            hit->Block = low;
            hit->Start = deferred_->BlockStart(low);
        }
        hit->Used = ++uses_;
        const std::size_t at = i - hit->Start;
        const std::size_t begin = at == 0 ? 0 : hit->Ends[at - 1] + 1;
        return std::string_view(hit->Text).substr(begin, hit->Ends[at] - begin);
    }
};
