#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// A benchmark's counters by name, and every benchmark's by "name/size".
using Counters = std::map<std::string, double>;
using Results = std::map<std::string, Counters>;

struct Machine {
    unsigned cores = 0;
    std::string cpu;
    std::string date; // UTC, YYYY-MM-DD
};

Machine thisMachine();

// One line of the table: an operation at one size against its baseline.
struct Row {
    std::string operation;
    long size = 0; // bytes of document, 0 where no document is involved
    double value = 0;
    std::string unit; // "s" or "B/char"
    std::string baseline;
    double baselineValue = 0;
    std::string baselineUnit; // "s" or "B"
    double ratio = 0;         // value over baseline; for the naive walk, baseline over value
    std::string ratioText;
    std::string target;
    std::optional<bool> met; // none where the size carries no target
};

std::vector<Row> makeRows(const Results& results);
void printMarkdown(std::ostream& out, const Machine& machine, const std::vector<Row>& rows);
bool writeJson(const std::string& path, const Machine& machine, const std::vector<Row>& rows);

} // namespace bench
