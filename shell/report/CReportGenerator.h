// The support report: one text file on the user's Desktop, named after the
// product, that tells support staff about the installation: the
// application's identity and checksum, the system's profile, a checksum of
// every file of the bundle and of the data folder, the preference files
// (secrets masked), every display with its OpenGL renderers, the crash logs.
//
// The report is built in memory, section by section, each section ending
// with a line of asterisks; it is written to a temporary file on the
// Desktop which then takes the report's name, so a failed write never
// leaves a partial report.
#pragma once

#include "CFile.h"
#include "CString.h"
#include "Displays.h"

class CReportGenerator {
 public:
  CReportGenerator();
  virtual ~CReportGenerator() = default;
  CReportGenerator(const CReportGenerator&) = delete;
  CReportGenerator& operator=(const CReportGenerator&) = delete;

  // Builds the whole report and saves it; true when it was saved.
  bool GenerateReport();

  void AppendHeader();
  void AppendAspReport();
  void AppendDataReport();
  void AppendPrefsReport();
  void AppendDisplayReport();
  void AppendCrashLogReport();
  void AppendFooter();
  // Writes the report to the Desktop: an existing report is replaced only
  // when the user confirms error dialog 25 (it goes to the Trash).
  bool SaveReport();

  const CString& GetReport() const { return mReport; }
  const CString& GetReportName() const { return mReportName; }

 protected:
  // What the report reads of the world; tests give fixed answers.
  virtual CString GetTimeText();
  virtual CString GetBuildTimeText();
  // The system's own profile; empty when none can be had.
  virtual CString GetSystemProfile();
  virtual CFile GetApplicationBundle();
  virtual CFile GetCrashLogFolder();
  virtual CFile GetDesktopFolder();
  virtual CString GetInfoForDisplay(GDHandle device);
  // The system version that decides how crash logs are kept.
  virtual unsigned long GetSystemVersion();
  // The answer of the numbered error dialog (2 is Cancel).
  virtual int AskErrorDialog(unsigned long number, const CString& text);

 private:
  CString DataSection(const CFile& folder) const;
  CString CrashLogSection(const CFile& log) const;
  bool WriteTemporaryReport(CFile& file);
  // Moves an existing report aside when the user confirms; false when the
  // user keeps it.
  bool MakeRoomFor(CFile& report);

  CString mProductName;
  CString mReportName;
  CString mReport;
};

// The report's separators: 75 hyphens or 75 asterisks, then an empty line.
extern const char* const kMinorSeparator;
extern const char* const kMajorSeparator;
