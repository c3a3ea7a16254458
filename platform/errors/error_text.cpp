/*
 * Turns Windows-style error codes into system message text and maps POSIX errno values onto those
 * codes. Both tables are searched linearly from the top, and the first matching row wins.
 * ErrorText adds CRLF to known messages as FormatMessage does. ErrorCodeFromErrno returns success
 * for 0 and a general device failure for any unmapped errno. LastErrorCode passes the calling
 * thread's errno through the same mapping, so it must run before anything else can change errno.
 */
#include "platform/errors/error_text.h"

#include <cerrno>
#include <string>

#include "platform/errors/error_codes.h"

namespace quarnix::platform {
namespace {

// One row of the message table: a code and its text. The text is a string literal that lives for
// the whole program, so a row holds only a pointer.
struct Message {
  // This is long, matching ErrorText's parameter, so a lookup compares the caller's value with no
  // narrowing.
  long code;
  // Stored without a line end: ErrorText adds CRLF when it returns, and inserts such as %1 stay
  // literal.
  const char* text;
};

// FormatMessage with FORMAT_MESSAGE_IGNORE_INSERTS leaves inserts such as "%1" as they stand.
constexpr Message kMessages[] = {
    {kErrorSuccess, "The operation completed successfully."},
    {kErrorInvalidFunction, "Incorrect function."},
    {kErrorFileNotFound, "The system cannot find the file specified."},
    {kErrorPathNotFound, "The system cannot find the path specified."},
    {kErrorTooManyOpenFiles, "The system cannot open the file."},
    {kErrorAccessDenied, "Access is denied."},
    {kErrorInvalidHandle, "The handle is invalid."},
    {kErrorNotEnoughMemory, "Not enough memory resources are available to process this command."},
    {kErrorInvalidData, "The data is invalid."},
    {kErrorNotSameDevice, "The system cannot move the file to a different disk drive."},
    {kErrorNoMoreFiles, "There are no more files."},
    {kErrorWriteProtect, "The media is write protected."},
    {kErrorSeek, "The drive cannot locate a specific area or track on the disk."},
    {kErrorWriteFault, "The system cannot write to the specified device."},
    {kErrorReadFault, "The system cannot read from the specified device."},
    {kErrorGenFailure, "A device attached to the system is not functioning."},
    {kErrorSharingViolation,
     "The process cannot access the file because it is being used by another process."},
    {kErrorLockViolation,
     "The process cannot access the file because another process has locked a portion of the "
     "file."},
    {kErrorHandleEof, "Reached the end of the file."},
    {kErrorHandleDiskFull, "The disk is full."},
    {kErrorNotSupported, "The request is not supported."},
    {kErrorBadNetPath, "The network path was not found."},
    {kErrorUnexpectedNetError, "An unexpected network error occurred."},
    {kErrorBadNetName, "The network name cannot be found."},
    {kErrorFileExists, "The file exists."},
    {kErrorCannotMake, "The directory or file cannot be created."},
    {kErrorInvalidParameter, "The parameter is incorrect."},
    {kErrorBrokenPipe, "The pipe has been ended."},
    {kErrorOpenFailed, "The system cannot open the device or file specified."},
    {kErrorBufferOverflow, "The file name is too long."},
    {kErrorDiskFull, "There is not enough space on the disk."},
    {kErrorInsufficientBuffer, "The data area passed to a system call is too small."},
    {kErrorInvalidName, "The filename, directory name, or volume label syntax is incorrect."},
    {kErrorModNotFound, "The specified module could not be found."},
    {kErrorProcNotFound, "The specified procedure could not be found."},
    {kErrorDirNotEmpty, "The directory is not empty."},
    {kErrorBadPathName, "The specified path is invalid."},
    {kErrorBusy, "The requested resource is in use."},
    {kErrorAlreadyExists, "Cannot create a file when that file already exists."},
    {kErrorBadExeFormat, "%1 is not a valid Win32 application."},
    {kErrorFilenameExceedsRange, "The filename or extension is too long."},
    {kErrorFileTooLarge, "The file size exceeds the limit allowed and cannot be saved."},
    {kErrorMoreData, "More data is available."},
    {kErrorNoMoreItems, "No more data is available."},
    {kErrorDirectory, "The directory name is invalid."},
    {kErrorBadDb, "The configuration registry database is corrupt."},
    {kErrorBadKey, "The configuration registry key is invalid."},
    {kErrorCantOpen, "The configuration registry key could not be opened."},
    {kErrorCantRead, "The configuration registry key could not be read."},
    {kErrorCantWrite, "The configuration registry key could not be written."},
    {kErrorRegistryCorrupt,
     "The registry is corrupted. The structure of one of the files containing registry data is "
     "corrupted, or the system's memory image of the file is corrupted, or the file could not be "
     "recovered because the alternate copy or log was absent or corrupted."},
    {kErrorRegistryIoFailed,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could not "
     "read in, or write out, or flush, one of the files that contain the system's image of the "
     "registry."},
    {kErrorKeyDeleted, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {kErrorDependentServicesRunning,
     "A stop control has been sent to a service that other running services are dependent on."},
    {kErrorInvalidServiceControl, "The requested control is not valid for this service."},
    {kErrorServiceRequestTimeout,
     "The service did not respond to the start or control request in a timely fashion."},
    {kErrorServiceAlreadyRunning, "An instance of the service is already running."},
    {kErrorServiceDisabled,
     "The service cannot be started, either because it is disabled or because it has no enabled "
     "devices associated with it."},
    {kErrorServiceDoesNotExist, "The specified service does not exist as an installed service."},
    {kErrorServiceCannotAcceptControl, "The service cannot accept control messages at this time."},
    {kErrorServiceNotActive, "The service has not been started."},
    {kErrorServiceMarkedForDelete, "The specified service has been marked for deletion."},
    {kErrorServiceExists, "The specified service already exists."},
    {kErrorIoDevice, "The request could not be performed because of an I/O device error."},
    {kErrorNoAssociation, "No application is associated with the specified file for this operation."},
    {kErrorNoNetwork, "The network is not present or not started."},
    {kErrorConnectionRefused, "The remote computer refused the network connection."},
    {kErrorNetworkUnreachable,
     "The network location cannot be reached. For information about network troubleshooting, "
     "see Windows Help."},
    {kErrorHostUnreachable,
     "The network location cannot be reached. For information about network troubleshooting, "
     "see Windows Help."},
    {kErrorLogonFailure, "The user name or password is incorrect."},
    {kErrorNoneMapped, "No mapping between account names and security IDs was done."},
    {kErrorTimeout, "This operation returned because the timeout period expired."},
    {kErrorCantResolveFilename, "The name of the file cannot be resolved by the system."},
    {kErrorInternetTimeout, "The operation timed out"},
    {kErrorInternetInvalidUrl, "The URL is invalid"},
    {kErrorInternetNameNotResolved, "The server name or address could not be resolved"},
    {kErrorInternetCannotConnect, "A connection with the server could not be established"},
    {kErrorInternetConnectionAborted, "The connection with the server was terminated abnormally"},
    {kErrorInternetConnectionReset, "The connection with the server was reset"},
    {kErrorHttpInvalidServerResponse, "The server returned an invalid or unrecognized response"},
    {kErrorHttpRedirectFailed,
     "The redirection failed because either the scheme changed (for example, HTTP to FTP) or all "
     "attempts made to redirect failed (default is five attempts)"},
    {kWsaEInterrupted, "A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {kWsaEAccess,
     "An attempt was made to access a socket in a way forbidden by its access permissions."},
    {kWsaEInvalid, "An invalid argument was supplied."},
    {kWsaETooManySockets, "Too many open sockets."},
    {kWsaEWouldBlock, "A non-blocking socket operation could not be completed immediately."},
    {kWsaENotSocket, "An operation was attempted on something that is not a socket."},
    {kWsaEAddressInUse,
     "Only one usage of each socket address (protocol/network address/port) is normally "
     "permitted."},
    {kWsaEAddressNotAvailable, "The requested address is not valid in its context."},
    {kWsaENetDown, "A socket operation encountered a dead network."},
    {kWsaENetUnreachable, "A socket operation was attempted to an unreachable network."},
    {kWsaEConnectionAborted,
     "An established connection was aborted by the software in your host machine."},
    {kWsaEConnectionReset, "An existing connection was forcibly closed by the remote host."},
    {kWsaENoBuffers,
     "An operation on a socket could not be performed because the system lacked sufficient "
     "buffer space or because a queue was full."},
    {kWsaENotConnected,
     "A request to send or receive data was disallowed because the socket is not connected and "
     "(when sending on a datagram socket using a sendto call) no address was supplied."},
    {kWsaETimedOut,
     "A connection attempt failed because the connected party did not properly respond after a "
     "period of time, or established connection failed because connected host has failed to "
     "respond."},
    {kWsaEConnectionRefused,
     "No connection could be made because the target machine actively refused it."},
    {kWsaEHostDown, "A socket operation failed because the destination host was down."},
    {kWsaEHostUnreachable, "A socket operation was attempted to an unreachable host."},
    {kWsaNotInitialised, "Either the application has not called WSAStartup, or WSAStartup failed."},
    {kWsaHostNotFound, "No such host is known."},
    {kWsaTryAgain,
     "This is usually a temporary error during hostname resolution and means that the local "
     "server did not receive a response from an authoritative server."},
    {kWsaNoRecovery, "A non-recoverable error occurred during a database lookup."},
    {kWsaNoData, "The requested name is valid, but no data of the requested type was found."},
};

// One errno value and the Windows-style code it reports as. Several errno values can share a code,
// as EACCES, EPERM and EISDIR all give access denied.
struct Mapping {
  // Compared exactly with the caller's value. The errno macros are positive, so 0 never matches a
  // row, and ErrorCodeFromErrno handles 0 first.
  int errno_value;
  // Every code in this column also has a row in kMessages, so ErrorText gives real text for any
  // mapped errno and not the fallback sentence.
  int code;
};

// Network errno values map to the Winsock codes rather than the Win32 ones, so a refused
// connection reports as the socket error. EWOULDBLOCK reads as a sharing violation. If two of
// these macros share a value on some platform, only the earlier row is ever reached.
constexpr Mapping kErrnoMappings[] = {
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EEXIST, kErrorFileExists},
    {EINVAL, kErrorInvalidParameter},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {ENAMETOOLONG, kErrorFilenameExceedsRange},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {EBUSY, kErrorBusy},
    {EROFS, kErrorWriteProtect},
    {EPIPE, kErrorBrokenPipe},
    {EWOULDBLOCK, kErrorSharingViolation},
    {EIO, kErrorIoDevice},
    {EXDEV, kErrorNotSameDevice},
    {ELOOP, kErrorCantResolveFilename},
    {EFBIG, kErrorFileTooLarge},
    {ENOSYS, kErrorNotSupported},
    {EOPNOTSUPP, kErrorNotSupported},
    {ENOEXEC, kErrorBadExeFormat},
    {ETIMEDOUT, kWsaETimedOut},
    {ECONNREFUSED, kWsaEConnectionRefused},
    {ECONNRESET, kWsaEConnectionReset},
    {ECONNABORTED, kWsaEConnectionAborted},
    {ENETUNREACH, kWsaENetUnreachable},
    {ENETDOWN, kWsaENetDown},
    {EHOSTUNREACH, kWsaEHostUnreachable},
    {EHOSTDOWN, kWsaEHostDown},
    {EADDRINUSE, kWsaEAddressInUse},
    {EADDRNOTAVAIL, kWsaEAddressNotAvailable},
    {ENOTCONN, kWsaENotConnected},
    {ENOTSOCK, kWsaENotSocket},
    {EINTR, kWsaEInterrupted},
    {ENOBUFS, kWsaENoBuffers},
};

}  // namespace

// A linear scan of kMessages. ErrorText(kErrorFileNotFound), for example, returns "The system
// cannot find the file specified." followed by CRLF.
std::string ErrorText(long code) {
  for (const Message& message : kMessages) {
    // The literal is copied into a new string that the caller owns.
    if (message.code == code) return std::string(message.text) + "\r\n";
  }
  // An unknown code gives a sentence ending in the decimal number with no CRLF, so callers cannot
  // rely on a trailing line end. A negative code prints with its minus sign.
  return "The system cannot find error message for error number " + std::to_string(code);
}

// Translates an errno value into the code family ErrorText knows. Every code it can return, the
// fallback included, has a message row.
int ErrorCodeFromErrno(int errno_value) {
  // 0 is checked before the table, since no row maps 0, so success does not fall through to the
  // general failure.
  if (errno_value == 0) return kErrorSuccess;
  // The first matching row wins: ENOENT stops the loop at the first row and returns the
  // file-not-found code.
  for (const Mapping& mapping : kErrnoMappings) {
    if (mapping.errno_value == errno_value) return mapping.code;
  }
  // Any errno missing from the table, ERANGE for example, reads as a device failure.
  return kErrorGenFailure;
}

// Reads errno at the moment of the call, so call it straight after the failing system call. Later
// library calls may overwrite errno, and a successful call can leave an old value in place.
int LastErrorCode() { return ErrorCodeFromErrno(errno); }

}  // namespace quarnix::platform
