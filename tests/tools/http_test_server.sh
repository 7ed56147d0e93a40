# Shell helpers for the HTTP test server (tests/tools/HttpTestServer.cpp). Source this file, then:
#   http_test_server_start <program> <script file>   starts it; sets HTTP_TEST_SERVER_PORT,
#                                                   HTTP_TEST_SERVER_DIR (requests: $DIR/request-N)
#                                                   and HTTP_TEST_SERVER_PID; 1 when it did not start
#   http_test_server_wait_ended <n> [seconds]       waits (30 s) until the n-th connection has
#                                                   ended on the server's side; 1 when it did not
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

http_test_server_wait_ended() {
    local deadline=$((SECONDS + ${2:-30}))
    until grep -qx "connection $1 ended" "$HTTP_TEST_SERVER_DIR/steps" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

http_test_server_stop() {
    [ -n "$HTTP_TEST_SERVER_PID" ] && kill "$HTTP_TEST_SERVER_PID" 2>/dev/null && wait "$HTTP_TEST_SERVER_PID" 2>/dev/null
    [ -n "$HTTP_TEST_SERVER_DIR" ] && rm -rf "$HTTP_TEST_SERVER_DIR"
    HTTP_TEST_SERVER_PID= HTTP_TEST_SERVER_PORT= HTTP_TEST_SERVER_DIR=
}
