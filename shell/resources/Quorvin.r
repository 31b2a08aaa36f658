# The application's own Mac resources: the texts and facts it reads from its
# bundle's resource file at run time.

# Where the registry file lives, below the user's Preferences folder
# ($XDG_CONFIG_HOME): folders and the file name, separated by ":".
resource 'STR ' 128 "Registry Path" {
  pstring "Brevane:Quorvin:Preferences Data"
}
