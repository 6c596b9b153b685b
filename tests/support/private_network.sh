# Sourced first by scripts whose dev service listens on the client's built-in address, which
# another test or a developer's service may hold on this machine: enter_private_network "$@"
# starts the script again in a network of its own with only loopback up.
enter_private_network() {
    [ -z "${DROVIK_PRIVATE_NETWORK:-}" ] || return 0
    local isolate=(unshare --net)
    [ "$(id -u)" -eq 0 ] || isolate=(unshare --user --map-root-user --net)
    DROVIK_PRIVATE_NETWORK=1 exec "${isolate[@]}" bash -c 'ip link set lo up && exec "$@"' \
        isolate "$0" "$@"
}
