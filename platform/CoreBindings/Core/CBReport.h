// How the key-value classes report what goes wrong: a broken precondition,
// a failing system call or a value of an unexpected type is written to
// standard error with the source file and line, and the operation carries
// on with what it has. The file and line default to the caller's.
#pragma once

// Reports the condition's text when it does not hold ("<file>, line <n>:
// <condition>"); returns whether it holds.
bool CBRequire(bool holds, const char* condition, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Reports a failing call's status ("<file>, line <n>: Error <status>").
void CBReportError(long status, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Reports the status when it is not 0.
void CBReportIfError(long status, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Reports a value type code the code does not know ("... Unknown type: <n>").
void CBReportUnknownType(int type, const char* file = __builtin_FILE(), int line = __builtin_LINE());
