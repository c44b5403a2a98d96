// The message catalogue the medium maker brings along, for drives that hold none of their own.
#pragma once

// Source form (UTF-8, KIND NUMBER TEXT lines) of the demonstration medium's catalogue.
extern const char* const own_catalogue_source;
