namespace wq_base_placeholder {}
