// How the key-value classes report what goes wrong: a broken precondition,
// a failing system call or a value of an unexpected type is written to
// standard error with the source file and line, and the operation carries
// on with what it has.
#pragma once

#include <source_location>

// Reports the condition's text when it does not hold ("<file>, line <n>:
// <condition>"); returns whether it holds.
bool CBRequire(bool holds, const char* condition, std::source_location where = std::source_location::current());

// Reports a failing call's status ("<file>, line <n>: Error <status>").
void CBReportError(long status, std::source_location where = std::source_location::current());

// Reports the status when it is not 0.
void CBReportIfError(long status, std::source_location where = std::source_location::current());

// Reports a value type code the code does not know ("... Unknown type: <n>").
void CBReportUnknownType(int type, std::source_location where = std::source_location::current());
