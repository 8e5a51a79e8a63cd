namespace wq_common_placeholder {}
