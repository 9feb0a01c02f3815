/*
 * Holds the single installed set of publishing callbacks, created on first use.
 */
#include "TSitePublishing.h"

TSitePublishing& TSitePublishing::Installed()
{
    static TSitePublishing publishing;
    return publishing;
}
