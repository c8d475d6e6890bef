// The download service of the sprite and background tables over the HTTP
// client: a GET whose body is decoded on its worker thread and whose outcome
// reaches the table's request on the main thread, in the asynchronous walk.
#pragma once

// Installs the service; false takes it away.
void Runner_InstallImageDownloads(bool on);
