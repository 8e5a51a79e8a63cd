namespace wq_tickvault_placeholder {}
