// Reading what `lpstat` says about the printers.
#include <gtest/gtest.h>

#include "printers.h"

namespace {

using printhost::ParseDefaultPrinter;
using printhost::ParsePrinterList;

TEST(PrinterListTest, NamesOneALine) {
  // Carriage returns, blank lines and outer spaces go, the repeated "office" counts once, and a
  // name with a control character is dropped whole. The last line needs no line break.
  EXPECT_EQ(ParsePrinterList("office\r\n\n  lab-2 \noffice\nbad\x01name\nlast"),
            (std::vector<std::string>{"office", "lab-2", "last"}));
  EXPECT_TRUE(ParsePrinterList("").empty());
  EXPECT_TRUE(ParsePrinterList("\n\n").empty());
}

TEST(PrinterListTest, DefaultFromTheSystemDefaultLine) {
  EXPECT_EQ(ParseDefaultPrinter("system default destination: lab-2\n"), "lab-2");
  EXPECT_EQ(ParseDefaultPrinter("something else\nsystem default destination:office"), "office");
  // This holds the same words but no colon and name.
  EXPECT_EQ(ParseDefaultPrinter("no system default destination\n"), "");
  EXPECT_EQ(ParseDefaultPrinter("system default destination: \x1b[31m"), "");
  EXPECT_EQ(ParseDefaultPrinter(""), "");
}

}  // namespace
