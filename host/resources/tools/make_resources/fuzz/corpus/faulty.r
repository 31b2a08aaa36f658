# The second resource repeats the first one's type and id.
resource 'STR ' 128 { pstring "one" }
resource 'STR ' 128 { pstring "two" }
