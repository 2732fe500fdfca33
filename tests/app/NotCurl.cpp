// A shared library that stands where libcurl.so.4 is looked for but is some
// other library, as a broken install might leave it: it opens, and has none of
// libcurl's entry points.
extern "C" int kivo_not_curl()
{
    return 0;
}
