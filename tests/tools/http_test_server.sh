# Shell helpers for the HTTP test server (tests/tools/HttpTestServer.cpp). Source this file, then:
#   http_test_server_start <program> <script file>   starts it; sets HTTP_TEST_SERVER_PORT,
#                                                   HTTP_TEST_SERVER_DIR (requests: $DIR/request-N)
#                                                   and HTTP_TEST_SERVER_PID; 1 when it did not start
#   http_test_server_stop                           stops it and removes its folder
http_test_server_start() {
    HTTP_TEST_SERVER_DIR=$(mktemp -d /tmp/tz-http-test-XXXXXX) || return 1
    "$1" "$2" "$HTTP_TEST_SERVER_DIR" &
    HTTP_TEST_SERVER_PID=$!
    local i=0
    while [ ! -s "$HTTP_TEST_SERVER_DIR/port" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i + 1)); done
    [ -s "$HTTP_TEST_SERVER_DIR/port" ] || return 1
    HTTP_TEST_SERVER_PORT=$(cat "$HTTP_TEST_SERVER_DIR/port")
    export HTTP_TEST_SERVER_PORT HTTP_TEST_SERVER_DIR HTTP_TEST_SERVER_PID
}

http_test_server_stop() {
    [ -n "$HTTP_TEST_SERVER_PID" ] && kill "$HTTP_TEST_SERVER_PID" 2>/dev/null && wait "$HTTP_TEST_SERVER_PID" 2>/dev/null
    [ -n "$HTTP_TEST_SERVER_DIR" ] && rm -rf "$HTTP_TEST_SERVER_DIR"
    HTTP_TEST_SERVER_PID= HTTP_TEST_SERVER_PORT= HTTP_TEST_SERVER_DIR=
}
