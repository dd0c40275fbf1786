#pragma once
// An mRandom that gives listed draws: nextInt(n) the listed whole numbers in
// turn (taken modulo n, never negative, so every draw is a legal one) and
// nextNumber the listed reals in turn, each list over and over. It records
// every n asked, so a test sees which draws a step made. A constant list is
// a trap for anything that redraws until a value differs; list distinct
// values where that matters.
#include <utility>
#include <vector>

#include "mKit/mRandom.h"

class SequenceRandom : public mRandom {
public:
    explicit SequenceRandom(std::vector<int> ints, std::vector<double> numbers = {0.5})
        : ints_(std::move(ints)), numbers_(std::move(numbers)) {}

    int nextInt(int n) override {
        asked.push_back(n);
        if (ints_.empty() || n <= 0) return 0;
        const int v = ints_[nextInt_++ % ints_.size()];
        return ((v % n) + n) % n;
    }
    double nextNumber() override {
        if (numbers_.empty()) return 0;
        return numbers_[nextNumber_++ % numbers_.size()];
    }

    std::vector<int> asked;

private:
    std::vector<int> ints_;
    std::vector<double> numbers_;
    size_t nextInt_ = 0, nextNumber_ = 0;
};
