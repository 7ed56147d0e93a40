#include "app/document/CEKXBackbone.h"

int32_t CEKXBackbone::BuildUpdateQuery() { return 0; }
int32_t CEKXBackbone::CancelUpdateCheck() { return 0; }
int32_t CEKXBackbone::StartUpdateDownload() { return 0; }
int32_t CEKXBackbone::Idle() { return 0; }
