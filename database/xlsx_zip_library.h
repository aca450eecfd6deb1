#pragma once
// libzip for the .xlsx reader, loaded the first time a workbook is opened
// rather than when the program starts: libzip brings libcrypto and libbz2
// along, and loading and binding those would otherwise come before the
// first window.  The library is looked up by its soname the way the linker
// would have found it.  Each function below is libzip's function of the
// same name; the reader calls them qualified (xlsxzip::zip_open).  When
// libzip cannot be loaded, zip_open fails with ZIP_ER_INTERNAL and the
// zip_error_* functions describe that error; nothing else is reached then.
#include <zip.h>

namespace velmora::xlsxzip {

// Loads libzip if it is not loaded yet; false when it cannot be.
bool load();

zip_t *zip_open(const char *path, int flags, int *errorp);
void zip_discard(zip_t *archive);
zip_int64_t zip_name_locate(zip_t *archive, const char *name, zip_flags_t flags);
void zip_stat_init(zip_stat_t *st);
int zip_stat_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t *st);
zip_error_t *zip_get_error(zip_t *archive);
zip_file_t *zip_fopen_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags);
int zip_fclose(zip_file_t *file);
zip_int64_t zip_fread(zip_file_t *file, void *buf, zip_uint64_t length);
zip_error_t *zip_file_get_error(zip_file_t *file);

void zip_error_init_with_code(zip_error_t *error, int code);
void zip_error_fini(zip_error_t *error);
int zip_error_code_zip(const zip_error_t *error);
int zip_error_code_system(const zip_error_t *error);
const char *zip_error_strerror(zip_error_t *error);
int zip_error_system_type(const zip_error_t *error);

} // namespace velmora::xlsxzip
