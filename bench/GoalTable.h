#pragma once

// The goal table that ./scripts/bench prints after the benchmarks: each row compares one of
// our benchmarks with a reference measured in the same run. Rows come in sections, each in a
// file of its own beside the benchmarks it reads; a section registers itself with a number that
// places it in the table.

#include <string>
#include <vector>

namespace bench
{
struct GOAL
{
    enum Kind
    {
        // ours / reference, taken in each round of the run; the figure is the median over the
        // rounds.
        ratio,
        // ours - reference in each round, in milliseconds (the reference a part of ours, such
        // as the worker's share of a wait); the median over the rounds.
        excess,
        // A counter that ours reports (its median over the rounds); no reference.
        counter,
        // Ours' time alone, in milliseconds (the median over the rounds); no reference.
        time,
    };

    std::string what;          // the row's text, its goal number first
    std::string ours;          // the benchmark's run name
    std::string reference;     // the reference's run name; for a counter, the counter's name
    std::string referenceName; // what the reference is, in words; for a counter, its unit
    double target = 0;         // the figure to stay at or below; 0 shows the figure without one
    Kind kind = ratio;
    // Wall-clock time instead of the main thread's processor time, for rows where other
    // threads, or waiting for them, are part of what is measured.
    bool realTime = false;
};

// Registers a section: its rows stand in the table in the order of `order`, then of the rows
// within the section. Meant for a static object at namespace scope.
struct GoalSection
{
    GoalSection(int order, std::vector<GOAL> (*rows)());
};

// Every registered row, in table order.
std::vector<GOAL> goalRows();
} // namespace bench
