/*
 * Serves one self-contained HTML page application and a static terms page. The application picks
 * its view from the address fragment and fetches JSON from the /kvo/data routes with GET. Neither
 * handler reads the request or the world, so every request receives the same text.
 */
#include "WebPages.h"

#include "HttpRoutes.h"

namespace wqsim {

void WebPages::Register(httplib::Server& server, SimWorld&) {
    // Both addresses serve the same text. The view depends only on the fragment, which the browser
    // does not send to the server.
    for (const char* path : {"/kvo/nuvora/nuvora.html", "/kvo/nuvora/index.html"}) {
        server.Get(HttpRoutes::Exact(path), [](const httplib::Request&, httplib::Response& res) {
            // The content type names UTF-8 because the page text is Chinese.
            res.set_content(Application(), "text/html;charset=UTF-8");
        });
    }
    // The registration view reaches this page through the fwtk page command, which carries this
    // path.
    server.Get(HttpRoutes::Exact("/kvo/nuvora/terms.html"), [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Terms(), "text/html;charset=UTF-8");
    });
}

const char* WebPages::Terms() {
    // The page is a raw string literal with static storage, so the returned pointer stays valid
    // for the whole program and each request can set it as content.
    return R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>用户服务条款</title></head>
<body style="background:#181f29;color:#dce1e4;font-family:sans-serif;padding:24px">
<h2>用户服务条款</h2>
<p>本平台提供的行情、账单与统计数据仅供学习与研究使用，不构成任何投资建议。</p>
<p>用户应妥善保管账号与密码，因个人原因造成的损失由用户自行承担。</p>
</body></html>
)HTML";
}

// The application is returned as one static raw string, like Terms. In its script, esc turns & < >
// " and ' into numeric character references and is applied to server text placed in markup, while
// numbers such as trade counts and ranks are inserted as they are. The get function always calls
// back, passing null when the request fails or the body is not JSON, so each view falls back to a
// default message.
const char* WebPages::Application() {
    // The needLogin function treats any reply whose status is missing or falsy as logged out and
    // shows its msg. The route function runs on load and on every fragment change. An unknown path
    // shows the bill market, and /product with param=BindBond in the fragment shows the bind
    // heading. A successful registration sends the regok command with the user name. A successful
    // bind sends refresh and redraws the account list. The service view only appends a canned
    // reply on the page and sends nothing.
    return R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Nuvora</title>
<style>
body{background:#181f29;color:#dce1e4;font-family:"Microsoft YaHei",sans-serif;font-size:13px;margin:0;padding:16px}
h2{font-size:16px;color:#c0cedd;margin:0 0 12px}
table{border-collapse:collapse;width:100%}
th,td{border:1px solid #2c415f;padding:6px 8px;text-align:center}
th{background:#212b39;color:#c0cedd}
a{color:#f0f000}
input{background:#254f89;border:1px solid #071f48;color:#dce6f0;padding:4px 6px;margin:4px 0;width:180px}
button{background:#1162be;border:0;color:#dce6f0;padding:6px 14px;margin:6px 4px 0 0;cursor:pointer}
.msg{color:#ff9664;min-height:18px}
.up{color:#f52328}.down{color:#00c800}
</style></head>
<body><div id="view"></div>
<script>
var view = document.getElementById('view');
function esc(s){return String(s).replace(/[&<>"']/g,function(c){return '&#'+c.charCodeAt(0)+';';});}
function get(path, done){
  var x = new XMLHttpRequest();
  x.open('GET', path, true);
  x.onload = function(){ var r = null; try { r = JSON.parse(x.responseText); } catch(e) {} done(r); };
  x.onerror = function(){ done(null); };
  x.send();
}
function query(o){var p=[];for(var k in o)p.push(k+'='+encodeURIComponent(o[k]));return p.join('&');}
function val(id){return document.getElementById(id).value.trim();}
function say(text){document.getElementById('msg').textContent = text;}
function command(c){location.href = 'wqprotocol://' + c;}
function page(title, html){document.title = title; view.innerHTML = '<h2>' + esc(title) + '</h2>' + html;}
function needLogin(r){ if (r && r.status) return false; page('提示', '<p>' + esc(r && r.msg ? r.msg : '请先登录') + '</p>'); return true; }
function pct(v){return (v*100).toFixed(2) + '%';}

function billMarket(){
  get('/kvo/data/xbill!list.action', function(r){
    var rows = '';
    ((r && r.data) || []).forEach(function(b){
      rows += '<tr><td>' + esc(b.name) + '</td><td>' + esc(b.trader) + '</td><td>' + b.trades + '</td><td class="' +
        (b.profit >= 0 ? 'up' : 'down') + '">' + b.profit.toFixed(2) + '</td><td>' + esc(b.date) +
        '</td><td><a href="wqprotocol://playorder?id=' + b.id + '">回放</a></td></tr>';
    });
    page('账单市场', '<table><tr><th>账单</th><th>交易者</th><th>成交笔数</th><th>盈亏</th><th>日期</th><th></th></tr>' + rows + '</table>');
  });
}
function rankList(){
  get('/kvo/data/xrank!list.action', function(r){
    var rows = '';
    ((r && r.data) || []).forEach(function(e){
      rows += '<tr><td>' + e.rank + '</td><td>' + esc(e.name) + '</td><td class="up">' + pct(e.ljsyl) +
        '</td><td>' + e.days + '</td><td>' + pct(e.winrate) + '</td></tr>';
    });
    page('业绩榜单', '<table><tr><th>排名</th><th>交易者</th><th>累计收益率</th><th>交易天数</th><th>胜率</th></tr>' + rows + '</table>');
  });
}
function register(){
  page('注册账号', '<div>用户名<br><input id="u" maxlength="20"></div><div>密码<br><input id="p" type="password"></div>' +
    '<div>手机号<br><input id="m" maxlength="11"></div><div>验证码<br><input id="c" maxlength="6" style="width:90px">' +
    '<button id="code">获取验证码</button></div><div class="msg" id="msg"></div><button id="go">注册</button>' +
    '<p>注册即表示同意<a href="wqprotocol://fwtk?url=/kvo/nuvora/terms.html">《用户服务条款》</a></p>');
  document.getElementById('code').onclick = function(){
    get('/kvo/data/sysRegister!sendCode.action?' + query({mobile: val('m')}), function(r){ say(r && r.msg ? r.msg : '发送失败'); });
  };
  document.getElementById('go').onclick = function(){
    var name = val('u');
    get('/kvo/data/sysRegister!register.action?' + query({username: name, password: val('p'), mobile: val('m'), random: val('c')}),
      function(r){ if (r && r.status) command('regok?username=' + encodeURIComponent(name)); else say(r && r.msg ? r.msg : '注册失败'); });
  };
}
function resetPassword(){
  page('找回密码', '<div>手机号<br><input id="m" maxlength="11"></div><div>验证码<br><input id="c" maxlength="6" style="width:90px">' +
    '<button id="code">获取验证码</button></div><div>新密码<br><input id="p" type="password"></div>' +
    '<div class="msg" id="msg"></div><button id="go">重置密码</button>');
  document.getElementById('code').onclick = function(){
    get('/kvo/data/sysRegister!sendCode.action?' + query({mobile: val('m')}), function(r){ say(r && r.msg ? r.msg : '发送失败'); });
  };
  document.getElementById('go').onclick = function(){
    get('/kvo/data/sysLogin!resetPassword.action?' + query({mobile: val('m'), random: val('c'), password: val('p')}),
      function(r){ say(r && r.status ? '密码已重置，请返回客户端登录' : (r && r.msg ? r.msg : '重置失败')); });
  };
}
function ownInfo(){
  get('/kvo/data/xuser!queryLogin.action', function(r){
    if (needLogin(r)) return;
    var u = r.data.userinfo.data;
    page('个人资料', '<table><tr><th>账号</th><td>' + esc(u.account) + '</td></tr><tr><th>用户编号</th><td>' + esc(u.id) +
      '</td></tr><tr><th>手机号</th><td>' + esc(u.mobile) + '</td></tr></table>');
  });
}
function myOrders(){
  get('/kvo/data/xorder!list.action', function(r){
    if (needLogin(r)) return;
    var rows = '';
    r.data.forEach(function(o){
      rows += '<tr><td>' + esc(o.orderno) + '</td><td>' + esc(o.name) + '</td><td>' + o.amount.toFixed(2) +
        '</td><td>' + esc(o.status) + '</td><td>' + esc(o.time) + '</td></tr>';
    });
    page('我的订单', '<table><tr><th>订单号</th><th>服务</th><th>金额</th><th>状态</th><th>时间</th></tr>' + rows + '</table>');
  });
}
function products(bind){
  get('/kvo/data/xuser!view.action', function(r){
    if (needLogin(r)) return;
    var rows = '';
    r.data.productList.forEach(function(p){
      rows += '<tr><td>' + esc(p.NAME) + '</td><td>' + esc(p.PRODUCTDESC) + '</td><td>' + (p.ISMAIN == '1' ? '主账户' : '') +
        '</td><td>' + esc(p.UPDATETIME) + '</td></tr>';
    });
    page('实盘账户管理', '<table><tr><th>账户名称</th><th>说明</th><th></th><th>最后更新</th></tr>' + rows + '</table>' +
      '<h2 style="margin-top:16px">' + (bind ? '绑定实盘账户' : '添加账户') + '</h2><div>账户名称<br><input id="n" maxlength="20"></div>' +
      '<div>期货公司<br><input id="b" maxlength="20"></div><div class="msg" id="msg"></div><button id="go">绑定</button>');
    document.getElementById('go').onclick = function(){
      get('/kvo/data/xproduct!bind.action?' + query({name: val('n'), broker: val('b')}), function(r){
        if (r && r.status) { command('refresh'); products(bind); } else say(r && r.msg ? r.msg : '绑定失败');
      });
    };
  });
}
function service(){
  page('在线客服', '<div id="chat" style="min-height:120px"><p>客服：您好，请问有什么可以帮您？</p></div>' +
    '<div><input id="q" maxlength="200" style="width:70%"><button id="send">发送</button></div>');
  document.getElementById('send').onclick = function(){
    var text = val('q');
    if (!text) return;
    var chat = document.getElementById('chat');
    chat.innerHTML += '<p>我：' + esc(text) + '</p><p>客服：已收到您的留言，我们会尽快回复。</p>';
    document.getElementById('q').value = '';
  };
}
function route(){
  var hash = location.hash.replace(/^#/, ''), path = hash.split('?')[0];
  if (path == '/register') register();
  else if (path == '/resetPassword') resetPassword();
  else if (path == '/ranklist') rankList();
  else if (path == '/member/ownInfo') ownInfo();
  else if (path == '/member/myorder') myOrders();
  else if (path == '/product') products(hash.indexOf('param=BindBond') >= 0);
  else if (path == '/service') service();
  else billMarket();
}
window.onhashchange = route;
route();
</script></body></html>
)HTML";
}

}  // namespace wqsim
