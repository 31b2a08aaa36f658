// The system frameworks in which the application looks functions up by name
// at run time, for features that a system may lack. Each framework here is
// a table of the functions this host provides under its name; a framework
// or function that is not in a table is missing.
#pragma once

using CFBundleRef = struct __CFBundle*;

// The framework of that bundle name ("CoreServices.framework"), loaded;
// null when the system has none of that name. Frameworks stay loaded.
CFBundleRef HostLoadSystemFramework(const char* bundleName);

// The address of the framework's function of that name; null when it has
// none.
void* HostFrameworkFunction(CFBundleRef framework, const char* functionName);
