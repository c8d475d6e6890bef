// The scripts' HTTP requests: http_get, http_get_file, http_post_string and
// http_request start a request on the HTTP client and return its id at once;
// the answer arrives as the asynchronous HTTP event (62) with a map in
// async_load built by one of the three completions below.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;
struct HttpRequestContext;

// The request header text of a ds_map: "key: value\r\n" per entry in the
// map's order, numbers rendered as script text; entries whose key or value
// holds CR or LF are dropped, so no script text can add lines of its own.
// A "Content-Length" key (any letter case) lowers *contentLength (the body
// bytes) to its value when that is not negative and smaller, or sets it when
// it is still negative; the line then states the final *contentLength, and
// only one such line is written. An index that names no map gives "". A new
// memory-manager text (the caller frees it), null when memory runs out.
char* Http_HeadersFromMap(int32_t mapIndex, int64_t* contentLength);

// The completions (main thread, when the request list delivers the record):
// each builds the result map, stores its handle through mapOut and returns 62.
// Text: "id", "url", "result" (the bytes up to the first zero byte),
// "http_status", "response_headers", "status" (0 when bytes arrived, else -1).
int32_t Http_CompleteText(HttpRequestContext* record, void* userData, int32_t* mapOut);
// File (user record from the built-in): the bytes written as the whole file;
// "result" is its save-area path, "status" 0 when written, else -1.
int32_t Http_CompleteFile(HttpRequestContext* record, void* userData, int32_t* mapOut);
// Buffer (user record: the buffer id): the bytes copied into the buffer at its
// position by its own growing rules, the position moved past them; "result"
// is that position, plus "contentLength" and "sizeDownloaded" (the bytes
// received).
int32_t Http_CompleteToBuffer(HttpRequestContext* record, void* userData, int32_t* mapOut);

// The built-ins.
void F_HttpGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HttpGetFile(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HttpPostString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HttpRequest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HttpGetRequestCrossOrigin(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                 ScriptValue* args);
void F_HttpSetRequestCrossOrigin(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                 ScriptValue* args);

// The file module's HTTP block (declared with the module's other blocks in
// FileBuiltins.h): adds the six names in their order.
void FileRows_Http();
