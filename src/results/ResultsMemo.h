// SPDX-License-Identifier: GPL-3.0-or-later
// The results text stream: the lines of the report in the order they were written (transform
// line, ANOVA report, pairwise comparisons). Lines are only ever cleared all together or
// appended; none is changed or removed on its own.
//
// The lines are kept end to end in one text, each followed by '\n', with the offset where each
// one ends: a design with a thousand conditions writes half a million comparison lines, and one
// buffer holds them in a fraction of the memory (and of the allocations) of a string per line.
//
// A memo can instead stream its lines (StreamTo): the command-line report writes them out as
// they are formed, through the one buffer, and keeps none.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stats/Messages.h"

class TResultsMemo;

// The last lines of a memo, made later on request (TResultsMemo::Defer).
class TDeferredLines {
public:
    virtual ~TDeferredLines() = default;
    // Appends the next lines to memo, at most `steps` steps of them (a step is a few thousand
    // lines), and the messages they give to messages.
    virtual void Next(std::size_t steps, TResultsMemo& memo, TMessages& messages) = 0;
    virtual bool Done() const = 0;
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
    // whenever it holds chunk bytes or more, and at Flush. The memo then keeps no lines: Line,
    // LineCount, Text and Lines see none of them. A null sink keeps the lines again.
    void StreamTo(TLineSink* sink, std::string_view eol = "\n", std::size_t chunk = 256 * 1024) {
        Clear();
        discard_ = false;
        sink_ = sink;
        eol_ = eol;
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
    }

    // A memo that allows it lets the writer of a long list leave the list's last lines to be
    // made later (Defer): the lines written so far can be shown at once, MakeDeferred appends
    // more of them, and Complete tells whether every line is in. Clear drops what was left.
    // Streamed and discarding memos never defer.
    void AllowDeferred(bool allow) { allowDeferred_ = allow; }
    bool AllowsDeferred() const { return allowDeferred_ && !sink_ && !discard_; }
    void Defer(std::unique_ptr<TDeferredLines> rest) { deferred_ = std::move(rest); }
    bool Complete() const { return !deferred_; }
    // Appends at most `steps` steps of the deferred lines (all of them: SIZE_MAX), their
    // messages to messages; true when every line is in.
    bool MakeDeferred(std::size_t steps, TMessages& messages) {
        if (!deferred_) return true;
        deferred_->Next(steps, *this, messages);
        if (deferred_->Done()) deferred_.reset();
        return !deferred_;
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
            text_.append(text);
            streamed_ += ends.size();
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

    bool Empty() const { return ends_.empty() && streamed_ == 0; }
    std::size_t LineCount() const { return ends_.size(); }
    // Line i (from 0), without its line end.
    std::string_view Line(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1] + 1;
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    // Every line followed by '\n'.
    const std::string& Text() const { return text_; }
    // The lines one by one.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        lines.reserve(ends_.size());
        for (std::size_t i = 0; i < ends_.size(); ++i) lines.emplace_back(Line(i));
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
};
