// Sorted runs merged as they come: the result is the stable sort of their concatenation, and
// most of the merging is done while later runs are still being made.
#pragma once
#include <list>
#include <vector>

namespace apx {

template <typename T>
class SortedRuns {
public:
    // The run comes after every run added before it.
    void add(std::list<T>&& run)
    {
        if (run.empty())
            return;
        runs_.push_back(std::move(run));
        // Runs of like size are merged, so that every element takes part in few merges.
        while (runs_.size() >= 2 && runs_[runs_.size() - 2].size() <= runs_.back().size())
            mergeLastTwo();
    }

    std::list<T> take()
    {
        while (runs_.size() >= 2)
            mergeLastTwo();
        std::list<T> all;
        if (!runs_.empty())
            all.swap(runs_.front());
        runs_.clear();
        return all;
    }

private:
    // The older run's elements stay first among equals.
    void mergeLastTwo()
    {
        std::list<T> newer = std::move(runs_.back());
        runs_.pop_back();
        runs_.back().merge(newer);
    }

    std::vector<std::list<T>> runs_;
};

} // namespace apx
