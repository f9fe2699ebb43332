/*
 * Maps an IoResult to a fixed English string literal that callers must not free; a code without
 * its own case gets a general text, never null.
 */
#include "console/io_result.h"

namespace console {

const char* IoResultMeaning(IoResult result) {
  switch (result) {
    case kIoOk: return "No error";
    case kIoPathNotFound: return "Path not found";
    case kIoAccessDenied: return "File access denied";
    case kIoReadFailed: return "Disk read error";
    case kIoWriteFailed: return "Disk write error";
    case kIoFileNotOpen: return "File not open";
    case kIoReadOnly: return "Disk is write-protected";
    case kIoDeviceError: return "Hardware failure";
    default: return "I/O error";
  }
}

}  // namespace console
